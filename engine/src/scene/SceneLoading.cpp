/*
 * Turns scene and template names into live objects and holds the process-wide state behind
 * loading. A LoadScene request passes through an optional replacement entry to Queue, waits in the
 * pending list, and is switched in by Step, which calls LoadNow; LoadFirstScene calls LoadNow
 * directly. Loading and instantiating share one order: build the objects from JSON, resolve the
 * references between them, then activate, so creation steps meet a complete tree. Scene text
 * registered in memory wins over a file in the content folder, and parsed templates stay cached
 * until cleared.
 */
#include "SceneLoading.h"

#include <map>
#include <optional>

#include "core/World.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/resource/Json.h"
#include "engine/store/FileSystem.h"
#include "engine/scene/Template.h"
#include "engine/time/Time.h"

namespace engine {

using nlohmann::json;

namespace {

// Two resets cover different parts of this. SceneLoading::Reset keeps the build list and the scene
// data but drops event subscribers; SceneManager::ResetScenes does the reverse. Neither removes
// section handlers.
struct LoadingState {
    std::vector<std::string> buildList;
    // Scene text by name, looked up before any file. The transparent comparator lets HasScene
    // search with a string_view without making a string.
    std::map<std::string, std::string, std::less<>> sceneData;
    LoadingEntry entry;
    // First in, first out: Step looks at the front one alone, so one waiting load delays those
    // behind it.
    std::vector<std::shared_ptr<AsyncLoad>> pending;
    float loadTime = 0.1f;
    bool stall = false;
    Event<SceneInfo, LoadMode> sceneLoaded;
    Event<SceneInfo, SceneInfo> activeChanged;
    std::map<std::string, SceneManager::SectionHandler, std::less<>> sections;
};

// Built on first use, so a call made while other statics are still being initialised finds it
// ready.
LoadingState& L() {
    static LoadingState s;
    return s;
}

// Kept apart from LoadingState because neither reset touches it: hooks stay registered from one
// engine to the next.
struct ProcessState {
    std::vector<std::pair<uint64_t, std::function<void()>>> startupHooks;
    uint64_t nextHook = 0;
    bool startupRan = false;
};
ProcessState& P() {
    static ProcessState s;
    return s;
}

// Handle 0, a missing engine and a handle whose scene is gone all give a blank SceneInfo, so
// callers may ask about a stale handle.
SceneInfo InfoOf(SceneHandle h) {
    if (!Engine::Exists() || h == 0) return {};
    SceneRecord* r = TheWorld().Scene(h);
    if (!r) return {};
    return {r->handle, r->name, r->buildIndex};
}

std::string ContentDir() {
    std::string dir = Engine::Exists() ? Engine::Get().Config().contentDir : std::string();
    return dir.empty() ? std::string("content") : dir;
}

// Missing files are the caller's to report; a file too large or unreadable
// is logged by the read itself.
bool ReadFile(const std::string& path, std::string& out) {
    if (!Files::IsRegularFile(path)) return false;
    return Files::ReadText(path, out);
}

// Only plain names: a scene or template name never reaches outside its folder.
bool SafeName(std::string_view name) {
    // Two dots are refused anywhere, so "a..b" fails as well, while "caves/one" passes and names a
    // subfolder.
    if (name.empty() || name.find("..") != std::string_view::npos || name.front() == '/') return false;
    for (char c : name)
        if (c == '\\' || c == '\0') return false;
    return true;
}

// Holds successes alone: a template that failed to load is tried again at the next request.
std::map<std::string, TemplateRef, std::less<>>& TemplateCache() {
    static std::map<std::string, TemplateRef, std::less<>> cache;
    return cache;
}

}  // namespace

// ---- templates -------------------------------------------------------------

TemplateRef Template::Load(std::string_view name) {
    auto& cache = TemplateCache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    TemplateRef ref;
    // Set before anything can fail, so that even an empty reference can tell Instantiate which
    // name to log.
    ref.name = std::string(name);
    if (!SafeName(name)) {
        Log::Error("Template name '" + std::string(name) + "' refused");
        return ref;
    }
    std::string file = ContentDir() + "/templates/" + std::string(name) + ".json";
    std::string text;
    if (!ReadFile(file, text)) {
        Log::Error("Template '" + std::string(name) + "' not found (" + file + ")");
        return ref;
    }
    std::optional<json> def = Json::Parse(text, "template '" + std::string(name) + "' (" + file + ")");
    if (!def || !def->is_object()) {
        Log::Error("Template '" + std::string(name) + "' is malformed (" + file + ")");
        return ref;
    }
    // Shared and const: every reference to this template, and the objects built straight from it,
    // use one parsed definition.
    ref.tpl = std::make_shared<const Template>(std::string(name), std::move(*def));
    cache.emplace(std::string(name), ref);
    return ref;
}

// Drops the cache's own references. Templates still held by a TemplateRef or by an object's source
// data live on, and the next Load reads the file again.
void Template::ClearCache() { TemplateCache().clear(); }

namespace {
// Common path of the four Instantiate overloads. A null pos or rot keeps the pose from the
// definition; a null result means there is no engine or the root was refused.
Object* InstantiateDefinition(std::shared_ptr<const json> def, const std::string& what, Object* parent,
                              const Vector3* pos, const Quaternion* rot, const std::string* templateName = nullptr) {
    if (!Engine::Exists()) return nullptr;
    World& w = TheWorld();
    SceneBuild build;
    build.file = what;
    build.document = def;
    // Starts the chain of open templates with this one, so a child that includes it again is
    // caught at the first inclusion.
    if (templateName) build.templates.push_back(*templateName);
    SceneHandle scene = parent ? parent->Scene() : 0;
    // The parent's scene comes first, then the active one. With neither, an "Untitled" scene is
    // made, with index -1 because it is not in the build list.
    if (scene == 0) {
        if (w.ActiveScene() == 0) w.SetActiveScene(w.CreateScene("Untitled", -1));
        scene = w.ActiveScene();
    }
    build.scene = scene;
    // Built inactive, so no creation step runs before the pose is set.
    Object* root = BuildObject(*def, parent, scene, build, parent ? parent->Path() : std::string());
    if (!root) return nullptr;
    // Remembered before the root is forced inactive. If the data says inactive, the copy stays
    // that way and is not activated here.
    bool activeSelf = root->ActiveSelf();
    w.SetActiveSelfQuiet(root, false);
    if (pos) root->GetTransform().SetPosition(*pos);
    if (rot) root->GetTransform().SetRotation(*rot);
    build.resolveBase = [root, scene](const std::string& path) -> Object* {
        // Paths into the copied tree point into the copy.
        const std::string& rootName = root->Name();
        if (path == rootName) return root;
        // With a root named "Door", "Door/Handle" looks up "Handle" inside the copy.
        // "Doorway/Handle" shares the prefix but fails the slash test and goes on to the wider
        // searches below.
        if (path.size() > rootName.size() && path.compare(0, rootName.size(), rootName) == 0 &&
            path[rootName.size()] == '/')
            if (Object* o = root->FindChild(path.substr(rootName.size() + 1))) return o;
        if (Object* o = root->FindChild(path)) return o;
        if (Object* o = FindInScene(scene, path)) return o;
        return Object::Find(path);
    };
    // Must come before activation, or creation steps would run with their object fields still
    // unset.
    ResolveReferences(build);
    if (activeSelf) {
        w.SetActiveSelfQuiet(root, true);
        w.Activate(root);
    }
    return root;
}

// The definitions share ownership with what holds them: the template, or
// the document the original was built from.
std::shared_ptr<const json> DefinitionOf(const TemplateRef& tpl) {
    // The aliasing constructor: the result points at the definition but counts as an owner of the
    // whole Template, so neither can go while an object uses it.
    return std::shared_ptr<const json>(tpl.tpl, &tpl.tpl->Definition());
}
// SourceData is untyped but was set by BuildObject to a json node; this gives the same node its
// type back and keeps sharing its ownership.
std::shared_ptr<const json> DefinitionOf(const Object* original) {
    return std::shared_ptr<const json>(original->SourceData(),
                                       static_cast<const json*>(original->SourceData().get()));
}
}  // namespace

Object* Object::Instantiate(const TemplateRef& tpl, Object* parent) {
    if (!tpl) {
        Log::Error("Instantiate of a missing template '" + tpl.name + "'");
        return nullptr;
    }
    return InstantiateDefinition(DefinitionOf(tpl), "template '" + tpl.name + "'", parent, nullptr, nullptr,
                                 &tpl.name);
}

Object* Object::Instantiate(const TemplateRef& tpl, const Vector3& position, const Quaternion& rotation,
                            Object* parent) {
    if (!tpl) {
        Log::Error("Instantiate of a missing template '" + tpl.name + "'");
        return nullptr;
    }
    return InstantiateDefinition(DefinitionOf(tpl), "template '" + tpl.name + "'", parent, &position, &rotation,
                                 &tpl.name);
}

Object* Object::Instantiate(const Object* original, Object* parent) {
    // A copy replays the definition the original was built from, so changes made to the original
    // since then are not carried over, apart from its current name. An object without a definition
    // has nothing to replay.
    if (!original || !original->SourceData()) {
        Log::Error("Instantiate: the original was not made from data and cannot be copied");
        return nullptr;
    }
    Object* copy = InstantiateDefinition(DefinitionOf(original), "copy of '" + original->Name() + "'", parent,
                                         nullptr, nullptr);
    // Renamed after the references are resolved, because paths are matched against the root's name
    // from the data.
    if (copy) copy->SetName(original->Name() + "(Clone)");
    return copy;
}

Object* Object::Instantiate(const Object* original, const Vector3& position, const Quaternion& rotation,
                            Object* parent) {
    if (!original || !original->SourceData()) {
        Log::Error("Instantiate: the original was not made from data and cannot be copied");
        return nullptr;
    }
    Object* copy = InstantiateDefinition(DefinitionOf(original), "copy of '" + original->Name() + "'", parent,
                                         &position, &rotation);
    if (copy) copy->SetName(original->Name() + "(Clone)");
    return copy;
}

// ---- loading ---------------------------------------------------------------

void SceneLoading::Reset() {
    RegisterEngineSections();
    LoadingState& s = L();
    // Loads still waiting are abandoned: handles that callers keep will not be completed by Step.
    s.pending.clear();
    s.entry = nullptr;
    s.stall = false;
    s.loadTime = 0.1f;
    s.sceneLoaded.Clear();
    s.activeChanged.Clear();
}

// Fills file with the label used in later log lines: the path, or "scene 'x'" for text held in
// memory. On failure out is left untouched.
bool SceneLoading::ReadSceneFile(const std::string& name, json& out, std::string& file) {
    LoadingState& s = L();
    std::string text;
    // A registered name skips the SafeName test, since no path is made from it.
    if (auto it = s.sceneData.find(name); it != s.sceneData.end()) {
        file = "scene '" + name + "'";
        text = it->second;
    } else {
        if (!SafeName(name)) {
            Log::Error("Scene name '" + name + "' refused");
            return false;
        }
        file = ContentDir() + "/scenes/" + name + ".json";
        if (!ReadFile(file, text)) {
            Log::Error("Scene '" + name + "' not found (" + file + ")");
            return false;
        }
    }
    std::optional<json> parsed = Json::Parse(text, "scene file " + file);
    if (!parsed || !parsed->is_object()) {
        Log::Error("Scene file " + file + " is malformed JSON");
        return false;
    }
    out = std::move(*parsed);
    return true;
}

bool SceneLoading::LoadNow(const std::string& name, int buildIndex, LoadMode mode) {
    // On the heap and shared, because the built objects keep pointers into this document after the
    // load returns.
    auto document = std::make_shared<json>();
    json& data = *document;
    std::string file;
    // Read and parsed before anything is unloaded, so a missing or malformed scene leaves the
    // current ones running.
    if (!ReadSceneFile(name, data, file)) return false;
    World& w = TheWorld();
    Clock& clock = Engine::Get().GetClock();
    // Taken before unloading: afterwards the old handle would give a blank SceneInfo to the
    // activeChanged listeners.
    SceneInfo oldActive = InfoOf(w.ActiveScene());

    if (mode == LoadMode::Single) {
        // Handles are collected first, because unloading a scene while walking the scene list
        // could invalidate the loop.
        std::vector<SceneHandle> toUnload;
        for (auto& sc : w.Scenes())
            if (!sc.survivesLoads) toUnload.push_back(sc.handle);
        for (SceneHandle h : toUnload) w.UnloadScene(h);
    }
    SceneHandle h = w.CreateScene(name, buildIndex);
    SceneBuild build;
    build.file = file;
    build.scene = h;
    build.document = document;
    // References reach the new scene and then the one that survives loads. Other scenes loaded
    // beside it are not searched.
    build.resolveBase = [h](const std::string& path) -> Object* {
        if (Object* o = FindInScene(h, path)) return o;
        return FindInScene(TheWorld().SurviveScene(), path);
    };
    // The step belongs to the engine's clock, so an additive scene changes it too, and a scene
    // without the key keeps the previous value. 0.02 is taken; 0.5 is logged and ignored.
    if (auto it = data.find("fixedStep"); it != data.end()) {
        if (it->is_number() && it->get<double>() >= 0.001 && it->get<double>() <= 0.1)
            clock.fixedStep = it->get<float>();
        else
            Log::Error(file + ": fixedStep must be a number from 0.001 to 0.1");
    }
    if (auto it = data.find("objects"); it != data.end()) {
        if (!it->is_array()) {
            Log::Error(file + ": 'objects' is not a list");
        } else {
            for (const json& def : *it) BuildObject(def, nullptr, h, build, {});
        }
    }
    // Waits for the whole list, so an object can refer to one that stands later in it.
    ResolveReferences(build);
    // Sections run once the objects exist but before they are activated. nlohmann's json keeps
    // keys sorted, so handlers run in alphabetical order, not in file order.
    for (auto it = data.begin(); it != data.end(); ++it) {
        if (it.key() == "objects" || it.key() == "fixedStep" || it.key() == "name") continue;
        auto handler = L().sections.find(it.key());
        if (handler == L().sections.end()) {
            Log::Warning(file + ": unknown section '" + it.key() + "'");
            continue;
        }
        handler->second(h, *it, file);
    }
    if (build.errors > 0)
        Log::Error("Scene " + file + " loaded with " + std::to_string(build.errors) + " error(s)");

    // An additive load takes over as active scene just when there is none.
    bool becomesActive = mode == LoadMode::Single || w.ActiveScene() == 0;
    if (becomesActive) {
        w.SetActiveScene(h);
        clock.sceneLoadTime = clock.time;
    }
    // Every object exists now; creation and enable steps run root by root.
    SceneRecord* rec = w.Scene(h);
    // A copy, since creation steps may add or remove roots while the loop runs. They may also
    // destroy a root not yet reached, hence the test inside.
    std::vector<Object*> roots = rec ? rec->roots : std::vector<Object*>{};
    for (Object* r : roots)
        if (!r->IsDestroyed()) w.Activate(r);
    SceneInfo info = InfoOf(h);
    L().sceneLoaded.Invoke(info, mode);
    if (becomesActive) L().activeChanged.Invoke(oldActive, info);
    return true;
}

// Never returns null. A refused request gives a load marked failed that does not enter the queue.
std::shared_ptr<AsyncLoad> SceneLoading::Queue(const LoadRequest& request) {
    auto load = std::make_shared<AsyncLoad>();
    LoadingState& s = L();
    std::string name = request.name;
    int index = request.buildIndex;
    if (name.empty()) {
        if (index < 0 || index >= static_cast<int>(s.buildList.size())) {
            Log::Error("Scene build index " + std::to_string(index) + " is not in the build list");
            load->failed_ = true;
            return load;
        }
        name = s.buildList[static_cast<size_t>(index)];
    } else {
        // A given name wins over the index in the request; the index is looked up again and is -1
        // for a scene outside the build list.
        index = SceneManager::BuildIndexOf(name);
    }
    if (!SceneManager::HasScene(name)) {
        Log::Error("Scene '" + name + "' cannot be loaded: it does not exist");
        load->failed_ = true;
        return load;
    }
    load->name_ = name;
    load->buildIndex_ = index;
    load->mode_ = request.mode;
    load->async_ = request.async;
    load->startedAt_ = Engine::Get().GetClock().realTime;
    // A synchronous request waits 0 seconds but still goes through the queue, so the switch
    // happens in the next Step and not inside the caller's code.
    load->loadTime_ = request.async ? s.loadTime : 0;
    s.pending.push_back(load);
    return load;
}

void SceneLoading::Step() {
    LoadingState& s = L();
    if (s.pending.empty()) return;
    double now = Engine::Get().GetClock().realTime;
    // Loads switch in the order they were asked for; a held one holds the rest.
    while (!s.pending.empty()) {
        std::shared_ptr<AsyncLoad> load = s.pending.front();
        // A zero wait counts as finished and avoids the division. Asked for at 2.00 with a wait of
        // 0.1, a load at 2.05 has t = 0.5 and reports progress 0.45.
        float t = load->loadTime_ > 0 ? static_cast<float>((now - load->startedAt_) / load->loadTime_) : 1.0f;
        if (t < 1.0f) {
            load->progress_ = 0.9f * std::max(0.0f, t);
            return;
        }
        load->progress_ = 0.9f;
        // Held here, the load reports 0.9 and stays at the front until activation is allowed.
        if (!load->allowActivation_ || s.stall) return;
        // Taken out before LoadNow, which runs creation steps and listeners that may queue further
        // loads or clear the list. The local shared_ptr keeps this load alive.
        s.pending.erase(s.pending.begin());
        bool ok = LoadNow(load->name_, load->buildIndex_, load->mode_);
        load->failed_ = !ok;
        load->progress_ = 1.0f;
        // All result fields are set before listeners run. A synchronous load they queue is picked
        // up by this same loop.
        load->done_ = true;
        load->completed_.Invoke();
    }
}

// ---- the public face -------------------------------------------------------

void SceneManager::SetBuildList(std::vector<std::string> sceneNames) { L().buildList = std::move(sceneNames); }
const std::vector<std::string>& SceneManager::BuildList() { return L().buildList; }

int SceneManager::BuildIndexOf(std::string_view name) {
    auto& list = L().buildList;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == name) return static_cast<int>(i);
    return -1;
}

bool SceneManager::HasScene(std::string_view name) {
    // Same order as ReadSceneFile: memory, then the name test, then the file. A true result says
    // nothing about whether the JSON is valid.
    if (L().sceneData.count(name)) return true;
    if (!SafeName(name)) return false;
    // Not opened: a special file (a pipe) there would hold the caller.
    return Files::IsRegularFile(ContentDir() + "/scenes/" + std::string(name) + ".json");
}

void SceneManager::SetSceneData(std::string name, std::string jsonText) {
    // Replaces earlier text of that name. It is parsed at load time, so malformed JSON is reported
    // then.
    L().sceneData[std::move(name)] = std::move(jsonText);
}

std::shared_ptr<AsyncLoad> SceneManager::LoadDirect(const LoadRequest& request) { return SceneLoading::Queue(request); }

namespace {
std::shared_ptr<AsyncLoad> Enter(const LoadRequest& r) {
    if (L().entry) {
        // The replacing entry may itself call LoadDirect.
        auto entry = L().entry;
        auto load = entry(r);
        if (load) return load;
        // An entry may return null; callers of LoadSceneAsync still get an object, though one that
        // no queue will advance.
        return std::make_shared<AsyncLoad>();
    }
    return SceneLoading::Queue(r);
}
}  // namespace

void SceneManager::LoadScene(std::string_view name, LoadMode mode) { Enter({std::string(name), -1, mode, false}); }
void SceneManager::LoadScene(int buildIndex, LoadMode mode) { Enter({{}, buildIndex, mode, false}); }
std::shared_ptr<AsyncLoad> SceneManager::LoadSceneAsync(std::string_view name, LoadMode mode) {
    return Enter({std::string(name), -1, mode, true});
}
std::shared_ptr<AsyncLoad> SceneManager::LoadSceneAsync(int buildIndex, LoadMode mode) {
    return Enter({{}, buildIndex, mode, true});
}

void SceneManager::SetLoadingEntry(LoadingEntry entry) { L().entry = std::move(entry); }
void SceneManager::ResetLoadingEntry() { L().entry = nullptr; }

uint64_t SceneManager::AddStartupHook(std::function<void()> hook) {
    // Counted up before use, so ids start at 1.
    uint64_t id = ++P().nextHook;
    P().startupHooks.emplace_back(id, std::move(hook));
    return id;
}

void SceneManager::RemoveStartupHook(uint64_t id) {
    std::erase_if(P().startupHooks, [id](const auto& h) { return h.first == id; });
}

bool SceneManager::LoadFirstScene(std::string_view name) {
    // Once per engine: a new engine (a test) runs the hooks again.
    auto hooks = P().startupHooks;
    for (auto& [id, hook] : hooks) hook();
    std::string first(name);
    if (first.empty()) {
        // Looked at after the hooks have run, so a hook can still fill the build list.
        if (L().buildList.empty()) {
            Log::Error("The build list is empty: no first scene");
            return false;
        }
        first = L().buildList.front();
    }
    // Goes past the entry and the queue: the scene is live when this returns.
    return SceneLoading::LoadNow(first, BuildIndexOf(first), LoadMode::Single);
}

SceneInfo SceneManager::ActiveScene() { return Engine::Exists() ? InfoOf(TheWorld().ActiveScene()) : SceneInfo{}; }

bool SceneManager::SetActiveScene(const SceneInfo& scene) {
    World& w = TheWorld();
    SceneRecord* r = w.Scene(scene.handle);
    // Refuses a handle whose scene is gone, and the scene that survives loads.
    if (!r || r->survivesLoads) return false;
    SceneInfo old = InfoOf(w.ActiveScene());
    if (old.handle == scene.handle) return true;
    w.SetActiveScene(scene.handle);
    L().activeChanged.Invoke(old, InfoOf(scene.handle));
    return true;
}

std::vector<SceneInfo> SceneManager::LoadedScenes() {
    std::vector<SceneInfo> out;
    if (!Engine::Exists()) return out;
    for (auto& s : TheWorld().Scenes())
        if (!s.survivesLoads) out.push_back({s.handle, s.name, s.buildIndex});
    return out;
}

SceneInfo SceneManager::SceneOf(const Object* object) { return object ? InfoOf(object->Scene()) : SceneInfo{}; }

Event<SceneInfo, LoadMode>& SceneManager::SceneLoaded() { return L().sceneLoaded; }
Event<SceneInfo, SceneInfo>& SceneManager::ActiveSceneChanged() { return L().activeChanged; }

// Negative values and NaN both become 0. Queue copies the value, so loads already waiting keep
// their old time.
void SceneManager::SetSimulatedLoadTime(float seconds) { L().loadTime = seconds > 0 ? seconds : 0; }
void SceneManager::SetActivationStall(bool stall) { L().stall = stall; }

void SceneManager::ResetScenes() {
    LoadingState& s = L();
    s.sceneData.clear();
    s.buildList.clear();
    s.entry = nullptr;
    s.pending.clear();
    s.loadTime = LoadingState{}.loadTime;
    s.stall = false;
    // Templates are forgotten along with the scenes, so later loads read their files afresh.
    Template::ClearCache();
}

void SceneManager::SetSectionHandler(std::string section, SectionHandler handler) {
    // The section is a top-level key of the scene file; a second handler for the same key replaces
    // the first.
    L().sections[std::move(section)] = std::move(handler);
}

}  // namespace engine
