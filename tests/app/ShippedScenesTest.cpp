// The shipped scenes hold every object their components look up, under the
// names and paths the code uses and with the component it needs, and every
// text key that a scene or the code shows is in all five language files.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// One row of the tables below. The path runs from a root object down, and an empty type list asks
// only that the object exists.
struct Lookup {
    std::string path;
    std::vector<std::string> types;  // components the object must carry
};

// Every game scene, through the game manager template.
const std::vector<Lookup> kGameScene = {
    {"GameManager", {"GameManager", "CinematicManager"}},
    {"GameManager/Canvas", {"Canvas"}},
    {"GameManager/Canvas/Player UI", {}},
    {"GameManager/Canvas/Player UI/Coins UI/Text", {"Text"}},
    {"GameManager/Canvas/Player UI/Health/Fill", {"Image"}},
    {"GameManager/Canvas/Player UI/Health/Number", {"Text"}},
    {"GameManager/Canvas/Player UI/Oxygen Anchor/Oxygen", {"Slider"}},
    {"GameManager/Canvas/Player UI/Timer/Text", {"Text"}},
    {"GameManager/Canvas/Player UI/UpgradeHealth", {"Button"}},
    {"GameManager/Canvas/Player UI/DetectCoin", {"Button"}},
    {"GameManager/Canvas/Player UI/Inputs/FPS Drag", {"TouchButton"}},
    {"GameManager/Canvas/Player UI/Inputs/Joystick", {"Joystick", "Image"}},
    {"GameManager/Canvas/Player UI/Inputs/Joystick/Knob", {"RectTransform"}},
    {"GameManager/Canvas/Player UI/Inputs/Jump", {"TouchButton", "Animator"}},
    {"GameManager/Canvas/Player UI/Inputs/Attack", {"TouchButton", "Animator"}},
    {"GameManager/Canvas/Player UI/Inputs/Camera", {"TouchButton"}},
    {"GameManager/Canvas/Player UI/Inputs/Camera Drag", {"TouchButton"}},
    {"GameManager/Canvas/Player UI/Vehicle Inputs/Left", {"TouchButton", "Animator"}},
    {"GameManager/Canvas/Player UI/Vehicle Inputs/Right", {"TouchButton", "Animator"}},
    {"GameManager/Canvas/Player UI/Vehicle Inputs/Accel", {"TouchButton", "Animator"}},
    {"GameManager/Canvas/Player UI/Vehicle Inputs/Break", {"TouchButton", "Animator"}},
    {"GameManager/Canvas/Player UI/Pause Button", {"Button"}},
    {"GameManager/Canvas/Player UI/Pause Menu", {"UIManager"}},
    {"GameManager/Canvas/Player UI/Pause Menu/Main/Top/SceneName", {"Text"}},
    {"GameManager/Canvas/Player UI/Pause Menu/Main/Top/process", {"Slider"}},
    {"GameManager/Canvas/Player UI/Pause Menu/Main/Buttons/Resume", {"Button"}},
    {"GameManager/Canvas/Player UI/Pause Menu/Main/Buttons/Options", {"Button"}},
    {"GameManager/Canvas/Player UI/Pause Menu/Options/Panel/Title/Close", {"TouchButton", "Animator"}},
    {"GameManager/Canvas/Player UI/Pause Menu/Options/Panel/Content/Graphic/Slider", {"Slider"}},
    {"GameManager/Canvas/Player UI/Pause Menu/Options/Panel/Content/Graphic/Slider/Txtgraphic", {"Text"}},
    {"GameManager/Canvas/Player UI/Pause Menu/Options/Panel/Content/Music/Slider", {"Slider"}},
    {"GameManager/Canvas/Player UI/Pause Menu/Options/Panel/Content/Language/DropBox", {"Dropdown"}},
    {"GameManager/Canvas/Water Filter", {"Image"}},
    {"GameManager/Canvas/Transition", {"CanvasGroup"}},
    {"GameManager/Canvas/Game Over", {"UIManager"}},
    {"GameManager/Canvas/Game Over/Button_revive/Revive", {"TouchButton", "Animator"}},
    {"GameManager/Canvas/Game Over/Button_revive/Hub", {"TouchButton", "Animator"}},
    {"GameManager/Canvas/Cinematic/Text Background/Text", {"Text"}},
    {"GameManager/Canvas/Cinematic/Character/Text", {"Text"}},
    {"GameManager/Canvas/Cinematic/Top", {"Image"}},
    {"GameManager/Canvas/Cinematic/Bottom", {"Image"}},
    {"GameManager/Canvas/End Game/Buttons/Hub", {"TouchButton", "Animator"}},
    {"GameManager/Canvas/End Game/Buttons/Close", {"TouchButton", "Animator"}},
    {"GameManager/Language", {"LanguageManager"}},
    {"GameManager/Coin Detector", {"NavigationObject"}},
    {"GameManager/Coin Detector/Line", {"LineRenderer"}},
    {"GameManager/App Open", {"PanelOpenAds", "Canvas"}},
    {"GameManager/App Open/Popup/Slider", {"Slider"}},
    {"GameManager/Network Popup", {"NetworkPopupManager", "Canvas"}},
    {"GameManager/Network Popup/Popup/OK", {"Button"}},
    {"Player", {"PlayerController"}},
    {"Player/bear/head/cosmetic", {}},
};

// Checked in the hub on top of kGameScene, so a row here must not be expected of the levels.
const std::vector<Lookup> kHub = {
    {"GameManager/Canvas/PopupPanelRate", {"PanelRate", "UIManager"}},
    {"GameManager/Canvas/PopupPanelRate/Rate14", {"Button"}},
    {"GameManager/Canvas/PopupPanelRate/Rate5", {"Button"}},
    {"GameManager/Canvas/BrannocShop", {}},
    {"GameManager/Canvas/MailBox", {}},
    {"GameManager/Canvas/Dodora Tooltip", {}},
    {"Hub UI/Start Level", {}},
    {"Sun", {"Light"}},
};

// Checked on top of kGameScene in every scene of the suite that is neither the loading scene nor
// the hub.
const std::vector<Lookup> kLevel = {
    {"Sun", {"Light"}},
    {"Coins", {}},
};

// Used alone: the loading scene is not checked against kGameScene. The ad objects are listed here
// and in no other table.
const std::vector<Lookup> kLoading = {
    {"LoadingScreen", {"LoadingScreen"}},
    {"Canvas/Loading Bar", {"Slider"}},
    {"Canvas/Loading Text", {"Text"}},
    {"QAdManager", {"QAdManager", "Canvas"}},
    {"QAdManager/NativeInterstitial", {"QativeAd"}},
    {"QAdManager/NativeMREC", {"QativeAd"}},
    {"QAdManager/NativeBanner", {"QativeAd"}},
    {"Banner", {"QativeBanner"}},
    {"PanelLoadAds", {"PanelLoadAds", "Canvas"}},
    {"PanelLoadAds/Panel", {"Image"}},
    {"PanelLoadAds/Panel/Countdown", {"Button"}},
    {"PanelLoadAds/Panel/Countdown/Label", {"Text"}},
    {"FullScreenNativeAd", {"FullScreenNativeAd", "Canvas"}},
    {"FullScreenNativeAd/Panel", {"CountdownTimer"}},
    {"FullScreenNativeAd/Panel/Skip", {"Text"}},
    {"FullScreenNativeAd/Panel/Close", {"Button"}},
    {"NotificationManager", {"NotificationManager"}},
    {"FPSCounter", {"FPSCounter"}},
    {"NoReward", {"NoReward", "Canvas"}},
    {"NoReward/Popup/OK", {"Button"}},
};

// Goes through the objects until one has exactly this path, skipping destroyed ones. If several
// share a path, the first visited is returned and the rest are never checked; null means that none
// matched.
engine::Object* AtPath(const std::string& path) {
    engine::Object* found = nullptr;
    engine::detail::ForEachObject([&](engine::Object* o) {
        if (!found && !o->IsDestroyed() && o->Path() == path) found = o;
    });
    return found;
}

// Compares the name that the component reports, not its C++ type, so a row in the tables has to
// spell it exactly, letter case included.
bool Carries(engine::Object* o, const std::string& type) {
    for (const auto& c : o->Components())
        if (c->TypeName() == type) return true;
    return false;
}

class ShippedScene : public ::testing::TestWithParam<std::string> {};

}  // namespace

// Works in two ways: the log tells which lookups failed while the scene loaded, and the table then
// names the objects and components that must be there, whether or not loading touched them.
TEST_P(ShippedScene, HoldsEveryObjectItsPartsLookUpWithItsComponent) {
    const std::string scene = GetParam();
    std::vector<Lookup> table;
    if (scene == "loading") {
        table = kLoading;
    } else {
        table = kGameScene;
        // Anything that is not "hub" gets the level table, so a new kind of scene added to the
        // suite needs its own branch here.
        const auto& more = scene == "hub" ? kHub : kLevel;
        table.insert(table.end(), more.begin(), more.end());
    }
    engine::EngineConfig cfg;
    cfg.contentDir = BEARWORLD_CONTENT_DIR;
    // The engine has to exist before the scene is loaded and lives until the end of the test, so
    // each scene starts with a new one.
    engine::Engine e(cfg);
    // Cleared after the engine is built and before the load, so the lines examined below come from
    // this scene alone.
    engine::Log::ClearLines();
    ASSERT_TRUE(engine::SceneManager::LoadFirstScene(scene));
    for (const engine::LogLine& line : engine::Log::Lines())
        EXPECT_EQ(line.text.find("no object at"), std::string::npos) << scene << ": " << line.text;
    for (const Lookup& l : table) {
        engine::Object* o = AtPath(l.path);
        EXPECT_NE(o, nullptr) << scene << ": no '" << l.path << "'";
        // A missing object is reported and skipped, so one run lists all the gaps of a scene and
        // Carries never gets a null.
        if (!o) continue;
        for (const std::string& type : l.types) EXPECT_TRUE(Carries(o, type)) << scene << ": '" << l.path << "' has no " << type;
    }
}

// A model is drawn only by a renderer beside its mesh holder: a key, a
// companion or a sticker without one is never seen, in any scene or copy.
TEST(ShippedScenes, EveryModelInTheScenesAndTemplatesIsDrawn) {
    std::vector<std::string> unseen;
    // A std::function, because the lambda calls itself for the children. The path grows on the way
    // down: a Key under Props in hub.json is reported as hub.json/Props/Key.
    std::function<void(const json&, const std::string&)> walk = [&](const json& o, const std::string& path) {
        // An object without a name of its own goes by its template's name, and by "?" if it has
        // neither, so the report can still point to it.
        const std::string here = path + "/" + o.value("name", o.value("template", std::string("?")));
        bool mesh = false, renderer = false;
        for (const json& c : o.value("components", json::array())) {
            mesh |= c.value("type", "") == "MeshHolder";
            renderer |= c.value("type", "") == "Renderer";
        }
        // Both must sit on the same object; a renderer on the parent or a child does not count.
        if (mesh && !renderer) unseen.push_back(here);
        for (const json& child : o.value("children", json::array())) walk(child, here);
    };
    for (const char* folder : {"scenes", "templates"})
        for (const auto& entry : fs::directory_iterator(fs::path(BEARWORLD_CONTENT_DIR) / folder)) {
            if (entry.path().extension() != ".json") continue;
            const json file = json::parse(std::ifstream(entry.path()));
            // A scene keeps its roots in an "objects" list, while a template file is itself one
            // object. Wrapping the latter in an array lets one loop handle both.
            const json roots = file.contains("objects") ? file["objects"] : json::array({file});
            for (const json& o : roots) walk(o, entry.path().filename().string());
        }
    EXPECT_TRUE(unseen.empty()) << ::testing::PrintToString(unseen);
}

// The scene's name becomes part of the test's name, where GoogleTest accepts only letters, digits
// and underscores. "level_1" fits; a name with a hyphen would not.
INSTANTIATE_TEST_SUITE_P(Shipped, ShippedScene,
                         ::testing::Values("loading", "hub", "level_1", "level_2", "level_3", "level_4"),
                         [](const auto& info) { return info.param; });

namespace {

// Reads one "key;text" pair per line. A file that cannot be opened gives an empty map, which the
// test then reports as missing keys.
std::map<std::string, std::string> LanguageFile(const std::string& name) {
    std::ifstream in(fs::path(BEARWORLD_CONTENT_DIR) / "languages" / (name + ".txt"));
    std::map<std::string, std::string> out;
    for (std::string line; std::getline(in, line);) {
        // Files with Windows line ends leave a '\r' after getline. Left in place, it would make an
        // empty text look filled.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only the first semicolon separates, so a text may contain more of them: "a;b;c" gives
        // the key "a" and the text "b;c".
        size_t split = line.find(';');
        if (split == std::string::npos || split == 0) continue;
        // If a key occurs twice, the first line wins and the later one is dropped without notice.
        out.try_emplace(line.substr(0, split), line.substr(split + 1));
    }
    return out;
}

// Text keys in scene data: the caption and speaker of every shot, the keys
// of translated panel texts, and the text fields of signs, reindeer and
// tooltip volumes.
void CollectKeys(const json& j, const std::string& where, std::map<std::string, std::string>& keys) {
    if (j.is_object()) {
        // Takes only strings that are not empty, so an unset caption asks for no translation. A
        // key used in several places keeps the first place found, which is the one a failure
        // names.
        auto add = [&](const char* field) {
            if (j.contains(field) && j[field].is_string() && !j[field].get<std::string>().empty())
                keys.emplace(j[field].get<std::string>(), where);
        };
        // A shot is recognised by its "cameraMode" field, not by a type.
        if (j.contains("cameraMode")) {
            add("text");
            add("characterName");
        }
        add("Key");
        // Only components name their type in text; an animator parameter's is a number.
        const std::string type = j.contains("type") && j["type"].is_string() ? j["type"].get<std::string>() : "";
        if (type == "Sign") {
            add("text");
            add("name");
        }
        if (type == "ReindeerController") add("text");
        if (type == "TootipTrigger") add("tooltipText");
        // Goes on into all fields, including those of an object that has already matched, because
        // shots and components lie nested at any depth.
        for (const auto& [k, v] : j.items()) CollectKeys(v, where, keys);
    } else if (j.is_array()) {
        for (const auto& v : j) CollectKeys(v, where, keys);
    }
}

}  // namespace

// First gathers the keys from the scene data and the code, then holds each language against them,
// and finally compares each file's keys with the English ones.
TEST(Languages, EveryKeyOfTheShippedScenesAndTheCodeHasRealTextInEveryLanguage) {
    std::map<std::string, std::string> keys;  // key -> where it is used
    for (const char* dir : {"scenes", "templates"})
        for (const auto& entry : fs::directory_iterator(fs::path(BEARWORLD_CONTENT_DIR) / dir)) {
            // Files whose names begin with "test_" are left out, so their texts need no
            // translation.
            if (entry.path().extension() != ".json" || entry.path().stem().string().rfind("test_", 0) == 0) continue;
            std::ifstream in(entry.path());
            CollectKeys(json::parse(in), entry.path().filename().string(), keys);
        }
    // Keys the code makes: the pause menu's title is the scene's name, the
    // intro's captions are numbered, the reindeer's helper speaks as Dorizi.
    for (const char* scene : {"hub", "level_1", "level_2", "level_3", "level_4"}) keys.emplace(scene, "pause title");
    // Covers intro_1 to intro_12, both included; a thirteenth caption would go unchecked until
    // this limit is raised.
    for (int i = 1; i <= 12; ++i) keys.emplace("intro_" + std::to_string(i), "intro");
    keys.emplace("Dorizi", "reindeer helper");
    // Guards against a scan that finds next to nothing. The code's own keys are 5 + 12 + 1 = 18,
    // so more than 30 is reached only if at least 13 others come from the scene data.
    ASSERT_GT(keys.size(), 30u);

    const std::map<std::string, std::string> english = LanguageFile("english");
    for (const char* language : {"english", "vietnamese", "chinese", "japanese", "german"}) {
        const std::map<std::string, std::string> file = LanguageFile(language);
        for (const auto& [key, where] : keys) {
            auto it = file.find(key);
            if (it == file.end()) {
                ADD_FAILURE() << language << ": no '" << key << "' (used by " << where << ")";
                // There is no text to examine for a missing key, and `it` must not be dereferenced
                // at the end of the map.
                continue;
            }
            EXPECT_FALSE(it->second.empty()) << language << ": '" << key << "' is empty";
            // A name key ("Dorizi") may read as itself; other keys must not.
            if (!std::isupper(static_cast<unsigned char>(key[0]))) {
                // Keys that start in lower case are identifiers: "intro_1" reading "intro_1" means
                // that the translation was never filled in.
                EXPECT_NE(it->second, key) << language << ": '" << key << "' shows its own key";
            }
        }
        // Every line of each file is a key the others have too.
        for (const auto& [key, text] : file) EXPECT_TRUE(english.count(key)) << language << ": '" << key << "' only here";
        // Together with the check above this makes the key sets equal: every key is also in the
        // English file, and as the counts match, none of the English ones is absent.
        EXPECT_EQ(file.size(), english.size()) << language;
    }
}
