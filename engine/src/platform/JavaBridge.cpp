/*
 * Emulates calls into Java by name: classes are found in a registry, static calls go to a
 * registered handler, instance calls go to a JavaInstance, and failures surface as JavaException
 * with Java-style text. Class and object handles are counted, so a caller can check that it
 * released what it opened. A simulated native-ad plugin is registered as a built-in class. It
 * reports load results as engine messages to the placement, and logs its calls so that callers can
 * inspect them and close the ad last shown.
 */
#include "engine/platform/JavaBridge.h"

#include <mutex>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/RecycledHistory.h"

namespace engine {

const char* ToString(JavaType type) {
    switch (type) {
        case JavaType::Void: return "void";
        case JavaType::Int: return "int";
        case JavaType::Boolean: return "boolean";
        case JavaType::String: return "String";
        case JavaType::Object: return "Object";
    }
    return "?";
}

// Each factory sets the type tag together with its one payload field. Code that reads a payload
// relies on the tag being checked first, as CheckSignature does.
JavaValue JavaValue::Int(int32_t v) {
    JavaValue r;
    r.type = JavaType::Int;
    r.i = v;
    return r;
}
JavaValue JavaValue::Boolean(bool v) {
    JavaValue r;
    r.type = JavaType::Boolean;
    r.b = v;
    return r;
}
JavaValue JavaValue::String(std::string v) {
    JavaValue r;
    r.type = JavaType::String;
    r.s = std::move(v);
    return r;
}
JavaValue JavaValue::Object(std::shared_ptr<JavaInstance> v) {
    JavaValue r;
    r.type = JavaType::Object;
    r.object = std::move(v);
    return r;
}

namespace {

struct PluginState;

struct BridgeState {
    // Guards the class registry and the handle count. Static handlers and instance methods are
    // called without taking it.
    std::recursive_mutex mutex;
    std::map<std::string, std::shared_ptr<JavaStaticHandler>> classes;
    int openReferences = 0;
    bool builtInsRegistered = false;
};

BridgeState& Bridge() {
    static BridgeState s;
    return s;
}

void RegisterBuiltIns();

// The registry functions call this first, with the lock held. A class registered under a
// built-in's name therefore replaces the built-in, and is not overwritten by a later first-time
// registration.
void EnsureBuiltIns() {
    BridgeState& s = Bridge();
    if (s.builtInsRegistered) return;
    s.builtInsRegistered = true;
    RegisterBuiltIns();
}

class ActivityInstance : public JavaInstance {
public:
    const std::string& ClassName() const override {
        static const std::string name = "android.app.Activity";
        return name;
    }
    // The activity serves only as an object to pass along; calling any method on it throws.
    JavaValue Call(const std::string& method, const JavaArgs&) override {
        throw JavaException("java.lang.NoSuchMethodError: " + ClassName() + "." + method);
    }
};

}  // namespace

// ---- references

JavaObject::JavaObject(std::shared_ptr<JavaInstance> target) : target_(std::move(target)) {
    // A null target gives an uncounted handle, so a null result leaves the number of open
    // references as it was.
    if (target_) {
        std::lock_guard<std::recursive_mutex> g(Bridge().mutex);
        ++Bridge().openReferences;
        counted_ = true;
    }
}
// The count moves along with the target: the total stays the same, and the emptied source takes
// nothing off when it is released.
JavaObject::JavaObject(JavaObject&& o) noexcept : target_(std::move(o.target_)), counted_(o.counted_) {
    o.target_.reset();
    o.counted_ = false;
}
JavaObject& JavaObject::operator=(JavaObject&& o) noexcept {
    if (this != &o) {
        target_ = std::move(o.target_);
        counted_ = o.counted_;
        o.target_.reset();
        o.counted_ = false;
    }
    return *this;
}
void JavaObject::Release() {
    // counted_ makes a repeated release harmless: the first one takes 1 off the total, a second
    // finds the flag cleared and leaves it alone.
    if (counted_) {
        std::lock_guard<std::recursive_mutex> g(Bridge().mutex);
        --Bridge().openReferences;
    }
    counted_ = false;
    target_.reset();
}
JavaValue JavaObject::Call(const std::string& method, const JavaArgs& args) {
    if (!target_) throw JavaException("java.lang.NullPointerException: " + method + " on a null reference");
    // The local copy keeps the instance alive should the call release this very handle.
    auto keep = target_;
    return keep->Call(method, args);
}
JavaObject JavaObject::CallObject(const std::string& method, const JavaArgs& args) {
    JavaValue v = Call(method, args);
    // Void passes as Java's null and yields an empty handle; an int, boolean or String result is a
    // cast error.
    if (v.type != JavaType::Object && v.type != JavaType::Void)
        throw JavaException("java.lang.ClassCastException: " + method + " returned " + ToString(v.type));
    return JavaObject(v.object);
}

JavaClass::JavaClass(JavaClass&& o) noexcept
    : name_(std::move(o.name_)), handler_(std::move(o.handler_)), counted_(o.counted_) {
    o.handler_.reset();
    o.counted_ = false;
}
JavaClass& JavaClass::operator=(JavaClass&& o) noexcept {
    if (this != &o) {
        name_ = std::move(o.name_);
        handler_ = std::move(o.handler_);
        counted_ = o.counted_;
        o.handler_.reset();
        o.counted_ = false;
    }
    return *this;
}
JavaClass JavaClass::Open(const std::string& name) {
    BridgeState& s = Bridge();
    std::lock_guard<std::recursive_mutex> g(s.mutex);
    EnsureBuiltIns();
    auto it = s.classes.find(name);
    // Thrown before anything is counted, so a failed open needs no release.
    if (it == s.classes.end()) throw JavaException("java.lang.ClassNotFoundException: " + name);
    JavaClass c;
    c.name_ = name;
    // The handler is shared with the registry, so a class opened earlier keeps working after it is
    // unregistered or replaced.
    c.handler_ = it->second;
    c.counted_ = true;
    ++s.openReferences;
    return c;
}
void JavaClass::Release() {
    if (counted_) {
        std::lock_guard<std::recursive_mutex> g(Bridge().mutex);
        --Bridge().openReferences;
    }
    counted_ = false;
    handler_.reset();
}
JavaValue JavaClass::CallStatic(const std::string& method, const JavaArgs& args) {
    if (!handler_) throw JavaException("java.lang.NullPointerException: static " + method + " on a released class");
    // Holds the handler for the length of the call, even if the handler releases this class.
    auto keep = handler_;
    return (*keep)(method, args);
}
JavaObject JavaClass::CallStaticObject(const std::string& method, const JavaArgs& args) {
    JavaValue v = CallStatic(method, args);
    if (v.type != JavaType::Object && v.type != JavaType::Void)
        throw JavaException("java.lang.ClassCastException: " + method + " returned " + ToString(v.type));
    return JavaObject(v.object);
}

// ---- registry

void JavaBridge::RegisterClass(const std::string& name, JavaStaticHandler statics) {
    BridgeState& s = Bridge();
    std::lock_guard<std::recursive_mutex> g(s.mutex);
    EnsureBuiltIns();
    // A fresh pointer replaces the entry instead of changing the old handler in place, so handles
    // already open go on using the old one.
    s.classes[name] = std::make_shared<JavaStaticHandler>(std::move(statics));
}
void JavaBridge::UnregisterClass(const std::string& name) {
    BridgeState& s = Bridge();
    std::lock_guard<std::recursive_mutex> g(s.mutex);
    EnsureBuiltIns();
    s.classes.erase(name);
}
bool JavaBridge::HasClass(const std::string& name) {
    BridgeState& s = Bridge();
    std::lock_guard<std::recursive_mutex> g(s.mutex);
    EnsureBuiltIns();
    return s.classes.count(name) != 0;
}
JavaObject JavaBridge::CurrentActivity() {
    // One activity is shared for the whole process, but each call returns its own counted handle,
    // which must be released separately.
    static std::shared_ptr<JavaInstance> activity = std::make_shared<ActivityInstance>();
    return JavaObject(activity);
}
int JavaBridge::OpenReferences() {
    std::lock_guard<std::recursive_mutex> g(Bridge().mutex);
    return Bridge().openReferences;
}
void JavaBridge::Reset() {
    BridgeState& s = Bridge();
    std::lock_guard<std::recursive_mutex> g(s.mutex);
    s.classes.clear();
    // Release open handles before a reset: the count restarts at 0, yet a handle counted earlier
    // still takes one off when it is released.
    s.openReferences = 0;
    // Must be cleared before EnsureBuiltIns, which would otherwise return at once and leave the
    // registry empty.
    s.builtInsRegistered = false;
    NativeAdPluginSim::Reset();
    EnsureBuiltIns();
}
void JavaBridge::CheckSignature(const std::string& className, const std::string& method, const JavaArgs& args,
                                const std::vector<JavaType>& expected) {
    // Number and types must match exactly, with no conversions. The size test also keeps
    // expected[i] in range, because the loop does not start once ok is false.
    bool ok = args.size() == expected.size();
    for (size_t i = 0; ok && i < args.size(); ++i) ok = args[i].type == expected[i];
    if (ok) return;
    std::string sig;
    // The message lists the types actually passed: a String and an Int give "(String,int)".
    for (const JavaValue& a : args) sig += std::string(sig.empty() ? "" : ",") + ToString(a.type);
    throw JavaException("java.lang.NoSuchMethodError: " + className + "." + method + "(" + sig + ")");
}

// ---- the simulated native-ad plugin

namespace {

// These defaults apply to a unit that was never scripted, so its load succeeds with mediation name
// "SimNetwork".
struct UnitScript {
    NativeAdFill fill = NativeAdFill::Fill;
    std::string mediation = "SimNetwork";
};

constexpr size_t kMaxKeptCalls = 4096;

struct PluginState {
    std::map<std::string, UnitScript> units;
    std::map<std::string, std::shared_ptr<JavaInstance>> ads;
    // The most recent calls, for tests and tools: a long session's banner
    // reloads alone would otherwise grow it without end.
    RecycledHistory<NativeAdPluginSim::CallRecord> calls{kMaxKeptCalls};
    // What closing the shown ad needs, kept apart from the bounded log: per
    // placement, whether its latest load (since the log was cleared) had a
    // close button, and its latest show or destroy, in call order, with
    // whether that was a show of such a load.
    std::map<std::string, bool> loadClosable;
    struct Settled {
        uint64_t order = 0;
        bool shownClosable = false;
    };
    std::map<std::string, Settled> settled;
    // Raised before use, so the first show or destroy gets order 1 and CloseShownAd can treat 0 as
    // "none found".
    uint64_t settleOrder = 0;
    // When set, even to an empty string, it replaces the built answer for every unit that fills.
    std::optional<std::string> loadedText;
    // A banner reloads the same unit every refresh: its answer is written
    // once and copied after, not built again through a JSON tree each time.
    struct Answered {
        std::string unit, mediation, text;
    } lastAnswer;
    // Placements last loaded with a close button, and those of them shown.
    std::set<std::string> closable;
    std::set<std::string> onScreen;
    bool getInstanceThrows = false;
    bool showThrows = false;
    bool destroyThrows = false;
};

PluginState& Plugin() {
    static PluginState s;
    return s;
}

void Answer(const std::string& placement, const char* method, std::string text = {}) {
    // The placement doubles as the name of the message's receiver. Without an engine the message
    // is dropped.
    if (Engine::Exists()) Engine::Get().SendMessageTo(placement, method, std::move(text));
}

void Record(const std::string& placement, const std::string& method, const JavaArgs& args) {
    PluginState& plugin = Plugin();
    // The slot can hold an older call, so all three fields are overwritten.
    NativeAdPluginSim::CallRecord& record = plugin.calls.Next();
    record.placement = placement;
    record.method = method;
    record.args = args;
    // Requests for an ad instance are logged with an empty placement and have no part in the close
    // tracking below.
    if (placement.empty()) return;
    if (method == "loadAd") {
        // A value above 0 in the fifth argument means the load has a close button.
        plugin.loadClosable[placement] = args.size() > 4 && args[4].i > 0;
    } else if (method == "showAd" || method == "destroyAd") {
        auto load = plugin.loadClosable.find(placement);
        const bool closable = method == "showAd" && load != plugin.loadClosable.end() && load->second;
        // After a closable load, the first show stores {1, true}; a destroy that follows stores
        // {2, false}, so nothing is left to close. A show keeps the button state of the latest
        // load at that moment, and a later load does not alter it.
        plugin.settled[placement] = {++plugin.settleOrder, closable};
    }
}

const std::string& LoadedText(const std::string& unit, const std::string& mediation) {
    PluginState::Answered& last = Plugin().lastAnswer;
    // Only the last answer is cached, and empty text means none has been built yet. Unit "u1" with
    // "SimNetwork" gives {"mediationName":"SimNetwork","responseId":"sim-u1"}, as the library
    // sorts the keys. The returned reference is overwritten by the next different unit, so callers
    // copy it.
    if (last.text.empty() || last.unit != unit || last.mediation != mediation) {
        last.text = nlohmann::json{{"responseId", "sim-" + unit}, {"mediationName", mediation}}.dump();
        last.unit = unit;
        last.mediation = mediation;
    }
    return last.text;
}

class PluginAdInstance : public JavaInstance {
public:
    explicit PluginAdInstance(std::string placement) : placement_(std::move(placement)) {}
    const std::string& ClassName() const override {
        static const std::string name = std::string(NativeAdPluginSim::kClassName) + "$AdInstance";
        return name;
    }
    JavaValue Call(const std::string& method, const JavaArgs& args) override {
        using T = JavaType;
        if (method == "loadAd") {
            // Checked before logging, so a call with a wrong signature leaves no record, and
            // args[4] and args[0] below are known to exist with the right type.
            JavaBridge::CheckSignature(ClassName(), method, args,
                                       {T::String, T::String, T::Int, T::Int, T::Int, T::Int, T::Int, T::Boolean,
                                        T::Boolean});
            Record(placement_, method, args);
            // The latest load decides: reloading without a close button removes the placement
            // here, but one already on screen stays counted until it is closed, destroyed or fails
            // to show.
            if (args[4].i > 0)
                Plugin().closable.insert(placement_);
            else
                Plugin().closable.erase(placement_);
            const std::string& unit = args[0].s;
            UnitScript script;
            if (auto it = Plugin().units.find(unit); it != Plugin().units.end()) script = it->second;
            // Fill and NoFill answer with a message, Throw fails the call itself without one, and
            // Never returns normally but stays silent, which lets a caller's waiting be exercised.
            switch (script.fill) {
                case NativeAdFill::Fill: {
                    std::string text = Plugin().loadedText ? *Plugin().loadedText : LoadedText(unit, script.mediation);
                    Answer(placement_, "OnAdLoaded", std::move(text));
                    break;
                }
                case NativeAdFill::NoFill: Answer(placement_, "OnAdFailedToLoad", "No fill for " + unit); break;
                case NativeAdFill::Throw: throw JavaException("java.lang.IllegalStateException: load of " + unit);
                case NativeAdFill::Never: break;
            }
            return JavaValue::Void();
        }
        if (method == "showAd") {
            JavaBridge::CheckSignature(ClassName(), method, args, {T::Int, T::Int, T::Int, T::Int});
            // Logged ahead of the scripted exception, so a show that throws is still found in the
            // log.
            Record(placement_, method, args);
            if (Plugin().showThrows) throw JavaException("java.lang.IllegalStateException: show " + placement_);
            // Only ads with a close button are tracked, and showing the same placement twice
            // counts once.
            if (Plugin().closable.count(placement_)) Plugin().onScreen.insert(placement_);
            return JavaValue::Void();
        }
        throw JavaException("java.lang.NoSuchMethodError: " + ClassName() + "." + method);
    }

private:
    std::string placement_;
};

class PluginManagerInstance : public JavaInstance {
public:
    const std::string& ClassName() const override {
        static const std::string name = NativeAdPluginSim::kClassName;
        return name;
    }
    JavaValue Call(const std::string& method, const JavaArgs& args) override {
        using T = JavaType;
        if (method == "getOrCreateAdInstance") {
            JavaBridge::CheckSignature(ClassName(), method, args, {T::String, T::Object});
            // The signature check looks at the type tag alone, so an Object value holding null
            // gets past it and needs this test.
            if (!args[1].object) throw JavaException("java.lang.NullPointerException: activity");
            Record("", method, args);
            // A placement gets the same instance each time until the plugin is reset. destroyAd
            // leaves the entry in place, so the placement can be loaded again.
            auto& slot = Plugin().ads[args[0].s];
            if (!slot) slot = std::make_shared<PluginAdInstance>(args[0].s);
            return JavaValue::Object(slot);
        }
        if (method == "destroyAd") {
            JavaBridge::CheckSignature(ClassName(), method, args, {T::String});
            Record(args[0].s, method, args);
            // Taken off the screen before the scripted exception, so OnScreenCount drops even when
            // destroy throws.
            Plugin().onScreen.erase(args[0].s);
            if (Plugin().destroyThrows) throw JavaException("java.lang.IllegalStateException: destroy " + args[0].s);
            return JavaValue::Void();
        }
        throw JavaException("java.lang.NoSuchMethodError: " + ClassName() + "." + method);
    }
};

void RegisterBuiltIns() {
    // The manager outlives a bridge reset; it holds no state of its own and works on Plugin().
    static std::shared_ptr<JavaInstance> manager = std::make_shared<PluginManagerInstance>();
    Bridge().classes[NativeAdPluginSim::kClassName] = std::make_shared<JavaStaticHandler>(
        [](const std::string& method, const JavaArgs& args) -> JavaValue {
            if (method == "getInstance" && args.empty()) {
                // Read at each call, so the switch takes effect without registering the class
                // again.
                if (Plugin().getInstanceThrows)
                    throw JavaException("java.lang.ExceptionInInitializerError: plugin unavailable");
                return JavaValue::Object(manager);
            }
            throw JavaException(std::string("java.lang.NoSuchMethodError: ") + NativeAdPluginSim::kClassName +
                                "." + method);
        });
}

}  // namespace

void NativeAdPluginSim::SetFill(const std::string& unitId, NativeAdFill fill, std::string mediationName) {
    // Replaces the unit's whole script; the next load uses it.
    Plugin().units[unitId] = {fill, std::move(mediationName)};
}
void NativeAdPluginSim::SetGetInstanceThrows(bool throws) { Plugin().getInstanceThrows = throws; }
void NativeAdPluginSim::SetShowThrows(bool throws) { Plugin().showThrows = throws; }
void NativeAdPluginSim::SetDestroyThrows(bool throws) { Plugin().destroyThrows = throws; }
void NativeAdPluginSim::SetLoadedText(std::string text) { Plugin().loadedText = std::move(text); }
// showAd sends no message itself, so what follows a show is driven through these Send calls.
void NativeAdPluginSim::SendShown(const std::string& p) { Answer(p, "OnAdShown"); }
void NativeAdPluginSim::SendShowFailed(const std::string& p) {
    Plugin().onScreen.erase(p);
    Answer(p, "OnAdShowFailed", "show failed");
}
void NativeAdPluginSim::SendShowSuccess(const std::string& p) { Answer(p, "OnAdShowSuccess"); }
void NativeAdPluginSim::SendClicked(const std::string& p) { Answer(p, "OnAdClicked"); }
void NativeAdPluginSim::SendDestroyed(const std::string& p) { Answer(p, "OnAdDestroyed"); }
void NativeAdPluginSim::SendClosed(const std::string& p) {
    Plugin().onScreen.erase(p);
    Answer(p, "OnAdClosed");
}
// Counts placements shown with a close button; other ads are left out.
int NativeAdPluginSim::OnScreenCount() { return static_cast<int>(Plugin().onScreen.size()); }
bool NativeAdPluginSim::CloseShownAd() {
    // The placement whose latest show or destroy came last among those whose
    // latest one is a show of an ad with a close button, not closed since.
    const std::string* shown = nullptr;
    // With A shown at order 1 and B at 2, the first call closes B, the second closes A, and a
    // third returns false.
    uint64_t latest = 0;
    for (const auto& [placement, s] : Plugin().settled)
        if (s.shownClosable && s.order > latest) {
            latest = s.order;
            shown = &placement;
        }
    if (!shown) return false;
    // Closed, it is off the screen: a second close must not close it again.
    Plugin().settled[*shown].shownClosable = false;
    // shown points at a key inside the map; assigning to an existing entry does not move it, so it
    // is still valid here.
    SendClosed(*shown);
    return true;
}
// A reference to the live log, which later calls change, whereas CallsOf returns copies.
const std::vector<NativeAdPluginSim::CallRecord>& NativeAdPluginSim::Calls() { return Plugin().calls.Items(); }
std::vector<NativeAdPluginSim::CallRecord> NativeAdPluginSim::CallsOf(const std::string& placement,
                                                                      const std::string& method) {
    std::vector<CallRecord> out;
    // Only calls still in the bounded log are found. Instance requests need an empty placement to
    // match.
    for (const CallRecord& c : Plugin().calls.Items())
        if (c.placement == placement && c.method == method) out.push_back(c);
    return out;
}
void NativeAdPluginSim::ClearCalls() {
    // Clearing the log also forgets loads and shows: an ad already on screen still counts in
    // OnScreenCount, but CloseShownAd cannot find it until it is loaded and shown again.
    PluginState& plugin = Plugin();
    plugin.calls.Clear();
    plugin.loadClosable.clear();
    plugin.settled.clear();
}
// Drops scripts, switches, logs and instances together. An ad handle still held keeps its instance
// alive and from then on works on the new state.
void NativeAdPluginSim::Reset() { Plugin() = PluginState{}; }

}  // namespace engine
