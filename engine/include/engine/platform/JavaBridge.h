#pragma once
// A bridge in the shape of the phone's Java bridge: classes opened by name,
// static and instance calls with typed arguments, calls that can throw, and
// references that the caller releases. On this machine the classes behind it
// are simulations registered by name; the studio's native-ad plugin is one
// of them (NativeAdPluginSim) and answers through engine messages addressed
// to scene objects by name, as the phone's plugin does.
//
//   JavaClass cls = JavaClass::Open("com.kesh.plugins.QativeAdManager");
//   JavaObject manager = cls.CallStaticObject("getInstance", {});
//   manager.Call("destroyAd", {JavaValue::String("Banner")});
//   manager.Release();
//   cls.Release();
//
// Every failing call throws JavaException; callers catch it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

class JavaException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class JavaType : uint8_t { Void, Int, Boolean, String, Object };
const char* ToString(JavaType type);

class JavaInstance;

// One typed argument or result. Numbers travel as Java int, flags as
// boolean; an Object value carries a reference to a bridge object.
struct JavaValue {
    JavaType type = JavaType::Void;
    int32_t i = 0;
    bool b = false;
    std::string s;
    std::shared_ptr<JavaInstance> object;

    static JavaValue Int(int32_t v);
    static JavaValue Boolean(bool v);
    static JavaValue String(std::string v);
    static JavaValue Object(std::shared_ptr<JavaInstance> v);
    static JavaValue Void() { return {}; }
};
using JavaArgs = std::vector<JavaValue>;

// An object living behind the bridge.
class JavaInstance {
public:
    virtual ~JavaInstance() = default;
    virtual const std::string& ClassName() const = 0;
    // Throws JavaException for an unknown method or wrong argument types.
    virtual JavaValue Call(const std::string& method, const JavaArgs& args) = 0;
};

// A reference to an object behind the bridge; counted as open until Release.
class JavaObject {
public:
    JavaObject() = default;
    explicit JavaObject(std::shared_ptr<JavaInstance> target);
    JavaObject(JavaObject&& o) noexcept;
    JavaObject& operator=(JavaObject&& o) noexcept;
    JavaObject(const JavaObject&) = delete;
    JavaObject& operator=(const JavaObject&) = delete;
    // A reference dropped without Release stays counted, as a leaked
    // reference on the phone would.
    ~JavaObject() = default;

    bool IsNull() const { return !target_; }
    explicit operator bool() const { return target_ != nullptr; }
    void Release();

    JavaValue Call(const std::string& method, const JavaArgs& args);
    void CallVoid(const std::string& method, const JavaArgs& args) { Call(method, args); }
    JavaObject CallObject(const std::string& method, const JavaArgs& args);
    // The underlying object, to pass it as an argument.
    JavaValue AsArgument() const { return JavaValue::Object(target_); }

private:
    std::shared_ptr<JavaInstance> target_;
    bool counted_ = false;
};

// Static side of a class: what a registered class answers.
using JavaStaticHandler = std::function<JavaValue(const std::string& method, const JavaArgs& args)>;

class JavaClass {
public:
    JavaClass() = default;
    JavaClass(JavaClass&& o) noexcept;
    JavaClass& operator=(JavaClass&& o) noexcept;
    JavaClass(const JavaClass&) = delete;
    JavaClass& operator=(const JavaClass&) = delete;

    // Throws JavaException when no class of that name is registered.
    static JavaClass Open(const std::string& name);

    const std::string& Name() const { return name_; }
    bool IsNull() const { return !handler_; }
    void Release();
    JavaValue CallStatic(const std::string& method, const JavaArgs& args);
    JavaObject CallStaticObject(const std::string& method, const JavaArgs& args);

private:
    std::string name_;
    std::shared_ptr<JavaStaticHandler> handler_;
    bool counted_ = false;
};

class JavaBridge {
public:
    static void RegisterClass(const std::string& name, JavaStaticHandler statics);
    static void UnregisterClass(const std::string& name);
    static bool HasClass(const std::string& name);
    // The application's current activity (a fresh reference each call).
    static JavaObject CurrentActivity();
    // References handed out and not released yet.
    static int OpenReferences();
    // Forgets registered classes and counts, then registers the built-in
    // simulations again.
    static void Reset();

    // Throws JavaException unless the arguments have exactly these types.
    static void CheckSignature(const std::string& className, const std::string& method, const JavaArgs& args,
                               const std::vector<JavaType>& expected);
};

// How the simulated plugin answers a load of one ad-unit identifier.
enum class NativeAdFill : uint8_t {
    Fill,    // "OnAdLoaded" with a response text
    NoFill,  // "OnAdFailedToLoad"
    Throw,   // the loadAd call itself throws
    Never,   // no answer at all
};

// The studio's native-ad plugin, simulated behind the bridge under
// NativeAdPluginSim::kClassName. Tests script it and read what it was asked.
class NativeAdPluginSim {
public:
    static constexpr const char* kClassName = "com.kesh.plugins.QativeAdManager";

    struct CallRecord {
        std::string placement;  // empty for manager calls
        std::string method;
        JavaArgs args;
    };

    // Identifiers not scripted fill, served by "SimNetwork".
    static void SetFill(const std::string& unitId, NativeAdFill fill, std::string mediationName = "SimNetwork");
    static void SetGetInstanceThrows(bool throws);
    static void SetShowThrows(bool throws);
    static void SetDestroyThrows(bool throws);
    // When set, a load answers this text in place of the JSON response.
    static void SetLoadedText(std::string text);

    // Answers the plugin sends on its own (the user's actions).
    static void SendShown(const std::string& placement);
    static void SendShowFailed(const std::string& placement);
    static void SendShowSuccess(const std::string& placement);
    static void SendClicked(const std::string& placement);
    static void SendDestroyed(const std::string& placement);
    // The user closed a shown full-screen ad ("OnAdClosed").
    static void SendClosed(const std::string& placement);
    // The user closes the full-screen ad on screen: the placement shown last
    // whose ad has a close button (it was loaded with a close delay above 0)
    // and was not destroyed or closed since. False when there is none.
    static bool CloseShownAd();
    // Full-screen native ads on screen: shown placements with a close
    // button, neither closed, failed nor destroyed since.
    static int OnScreenCount();

    static const std::vector<CallRecord>& Calls();
    static std::vector<CallRecord> CallsOf(const std::string& placement, const std::string& method);
    static void ClearCalls();
    static void Reset();
};

}  // namespace engine
