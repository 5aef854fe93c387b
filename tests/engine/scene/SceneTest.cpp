/*
 * Loads scenes written as JSON text or files and checks the object tree, events and log lines that
 * result. The SceneFixture tests step an engine over three small in-memory scenes; the
 * ContentFixture tests first write templates or scene files into a temporary content folder.
 * Holder is the component both use to see how typed fields are read, refused and copied.
 * LoadFirstScene has done its work when it returns, while LoadScene and LoadSceneAsync need the
 * engine to be stepped with Frame or RunFrames before their result shows.
 */
#include <gtest/gtest.h>

#include <set>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/physics/Body.h"
#include "engine/ui/Graphics.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/store/FileSystem.h"
#include "engine/store/TempFolder.h"

using namespace engine;

namespace {
// Carries one field of each kind the tests feed with good and bad data. The initial values matter:
// a refused value leaves them in place, so speed 1 and count 0 are what a bad file must still
// show.
struct Holder : Component {
    float speed = 1;
    int count = 0;
    Vector3 offset;
    ObjectRef target;
    std::vector<int> ids;
    std::string label;
    void Fields(FieldVisitor& v) override {
        v.Field("speed", speed);
        // kCount goes along with the field as its limit: the tests see -4 refused as out of range,
        // while 3 and 7 are taken.
        v.Field("count", count, kCount);
        v.Field("offset", offset);
        v.Field("target", target);
        v.Field("ids", ids);
        v.Field("label", label);
    }
};
// Makes the type known under the name that scene files give in "type"; without it the entries
// below would be reported as an unknown component.
BW_REGISTER_COMPONENT(Holder);

struct SceneFixture : ::testing::Test {
    EngineConfig Cfg() {
        EngineConfig c;
        // A fixed step lets the tests count time in frames: the simulated load of 0.5 s set in
        // SetUp spans about five frames of 0.1 s.
        c.frameTime = 0.1f;
        return c;
    }
    // Cfg() runs while the fixture is still being constructed, so it must not touch members. The
    // engine exists before SetUp begins, and each test gets a new one with its fixture.
    Engine e{Cfg()};
    void SetUp() override {
        // The position in this list is the build index: "first" is 0, "second" 1 and "third" 2, so
        // index 7 in a later test names nothing.
        SceneManager::SetBuildList({"first", "second", "third"});
        SceneManager::SetSceneData("first", R"({"objects":[{"name":"A"}]})");
        SceneManager::SetSceneData("second", R"({"objects":[{"name":"B","children":[{"name":"C"}]}]})");
        SceneManager::SetSceneData("third", R"({"objects":[{"name":"D"}]})");
        SceneManager::SetSimulatedLoadTime(0.5f);
        // Drops lines logged so far, so that a later Log::Contains can only match what the test
        // itself caused.
        Log::ClearLines();
    }
};
}  // namespace

TEST_F(SceneFixture, PlainLoadSwitchesNextFrameAndRaisesBothEvents) {
    std::vector<std::string> events;
    SceneManager::SceneLoaded().Add([&](SceneInfo s, LoadMode) { events.push_back("loaded " + s.name); });
    SceneManager::ActiveSceneChanged().Add(
        [&](SceneInfo a, SceneInfo b) { events.push_back("active " + a.name + "->" + b.name); });
    ASSERT_TRUE(SceneManager::LoadFirstScene());
    EXPECT_EQ(SceneManager::ActiveScene().name, "first");
    SceneManager::LoadScene(1);
    // Code after the call still runs on the old scene.
    EXPECT_NE(Object::Find("A"), nullptr);
    // One frame is enough for a plain load although the simulated load time is 0.5 s; the delay
    // shows only in the asynchronous load of the held activation test.
    e.Frame();
    EXPECT_EQ(Object::Find("A"), nullptr);
    EXPECT_NE(Object::Find("B/C"), nullptr);
    EXPECT_EQ(SceneManager::ActiveScene().buildIndex, 1);
    // For each switch the loaded event comes before the active one. The first change starts from
    // an empty name because no scene was active yet.
    EXPECT_EQ(events, (std::vector<std::string>{"loaded first", "active ->first", "loaded second",
                                                "active first->second"}));
}

TEST_F(SceneFixture, AdditiveLoadKeepsTheActiveScene) {
    SceneManager::LoadFirstScene();
    // An additive load puts the new objects beside the old ones, so both A and D are found
    // afterwards and two scenes count as loaded, with "first" still the active one.
    SceneManager::LoadScene("third", LoadMode::Additive);
    e.Frame();
    EXPECT_NE(Object::Find("A"), nullptr);
    EXPECT_NE(Object::Find("D"), nullptr);
    EXPECT_EQ(SceneManager::ActiveScene().name, "first");
    EXPECT_EQ(SceneManager::LoadedScenes().size(), 2u);
}

TEST_F(SceneFixture, HeldActivationStopsAtNinetyPercent) {
    SceneManager::LoadFirstScene();
    auto load = SceneManager::LoadSceneAsync("second");
    // Holding activation splits the load in two: the data may be read to the end, but the switch
    // to the new scene has to wait.
    load->SetAllowActivation(false);
    // Two frames are 0.2 s of the 0.5 s load, so progress has to lie strictly between nothing and
    // the 0.9 where loading ends.
    e.RunFrames(2);
    EXPECT_GT(load->Progress(), 0.0f);
    EXPECT_LT(load->Progress(), 0.9f);
    // Twelve frames in all make 1.2 s, well past the load time. Progress must rest at 0.9 and the
    // old scene stay active for as long as activation is held.
    e.RunFrames(10);
    EXPECT_FLOAT_EQ(load->Progress(), 0.9f);
    EXPECT_FALSE(load->IsDone());
    EXPECT_EQ(SceneManager::ActiveScene().name, "first");
    // The stall is set before activation is allowed. In the other order a frame between the two
    // calls could finish the load.
    SceneManager::SetActivationStall(true);
    load->SetAllowActivation(true);
    e.RunFrames(5);
    EXPECT_FALSE(load->IsDone());
    SceneManager::SetActivationStall(false);
    // With activation allowed and the stall lifted, a single frame completes the switch and takes
    // progress from 0.9 to 1.
    e.Frame();
    EXPECT_TRUE(load->IsDone());
    EXPECT_FLOAT_EQ(load->Progress(), 1.0f);
    EXPECT_EQ(SceneManager::ActiveScene().name, "second");
}

TEST_F(SceneFixture, EveryLoadPassesThroughTheReplaceableEntry) {
    std::vector<std::string> seen;
    SceneManager::SetLoadingEntry([&](const LoadRequest& r) {
        // A request made by index arrives with an empty name, so it is recorded by its number:
        // LoadScene(2) becomes "#2".
        seen.push_back(r.name.empty() ? "#" + std::to_string(r.buildIndex) : r.name);
        // The entry stands in for the normal route, so it passes the request on to LoadDirect and
        // returns that result; this is what lets the loads still happen.
        return SceneManager::LoadDirect(r);
    });
    SceneManager::LoadFirstScene();
    SceneManager::LoadScene("second");
    SceneManager::LoadScene(2);
    SceneManager::LoadSceneAsync("first");
    e.RunFrames(10);
    // The opening LoadFirstScene does not go through the entry: "first" appears once, at the end,
    // and comes from the asynchronous call. The ten frames give that load its 0.5 s, after which
    // it is the active scene.
    EXPECT_EQ(seen, (std::vector<std::string>{"second", "#2", "first"}));
    EXPECT_EQ(SceneManager::ActiveScene().name, "first");
}

TEST_F(SceneFixture, StartupHooksRunBeforeTheFirstScene) {
    std::vector<std::string> order;
    // The hook looks for an object of the first scene to tell when it runs: finding A would mean
    // the scene was already built, and it would record "late".
    uint64_t hook = SceneManager::AddStartupHook([&] { order.push_back(Object::Find("A") ? "late" : "hook"); });
    SceneManager::SceneLoaded().Add([&](SceneInfo s, LoadMode) { order.push_back(s.name); });
    SceneManager::LoadFirstScene();
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "hook");
    EXPECT_EQ(order.back(), "first");
    // The hook refers to the local vector, so it must not stay registered once the test has ended.
    SceneManager::RemoveStartupHook(hook);
}

TEST_F(SceneFixture, UnknownScenesAndIndicesAreRefused) {
    // Gives the test an active scene that the three refused requests below must leave in place.
    SceneManager::LoadFirstScene();
    SceneManager::LoadScene("nowhere");
    SceneManager::LoadScene(7);
    // Even for a name that is no scene the call hands back a load object that can be queried; it
    // must not report itself done.
    auto load = SceneManager::LoadSceneAsync("../../etc/passwd");
    e.RunFrames(2);
    EXPECT_EQ(SceneManager::ActiveScene().name, "first");
    EXPECT_TRUE(Log::Contains("'nowhere' cannot be loaded"));
    EXPECT_TRUE(Log::Contains("build index 7"));
    EXPECT_FALSE(load->IsDone());
}

TEST_F(SceneFixture, BadNumbersAreReportedWithFileObjectAndFieldAndTheRestLoads) {
    // Each value in Leaf is wrong in its own way: 1e300 is a valid double but too large for a
    // float, 2.5 is not whole, 3 is not text, the target path leads nowhere, and "speedd" matches
    // no field.
    SceneManager::SetSceneData("bad", R"({"objects":[
        {"name":"Root","children":[{"name":"Leaf","components":[{"type":"Holder",
            "speed": 1e300, "count": -4, "offset": [0, 200000, 0], "ids": [1, 2.5], "label": 3,
            "target": "Root/Missing", "speedd": 2}]}]},
        {"name":"Fine","position":[1,2,3],"components":[{"type":"Holder","speed":4,"target":"Root/Leaf"}]},
        {"name":"Odd","layer":40,"components":[{"type":"NoSuchType"}]}]})");
    // Bad fields do not fail the load: the call answers true and the faults show up only in the
    // log.
    ASSERT_TRUE(SceneManager::LoadFirstScene("bad"));
    auto* leaf = Object::Find("Root/Leaf")->GetComponent<Holder>();
    // From here on, refused fields must hold the initial values from Holder, not a clamped or
    // partly read value such as the largest float.
    EXPECT_EQ(leaf->speed, 1.0f);
    EXPECT_EQ(leaf->count, 0);
    EXPECT_EQ(leaf->offset, Vector3());
    EXPECT_FALSE(leaf->target);
    // Each fragment must be found in the log; together they show that a line names the object by
    // its full path, and an element of a list by its index, as in ids[1].
    for (const char* fragment :
         {"object 'Root/Leaf', component 'Holder', field 'speed': value 1e+300 out of range",
          "field 'count': value -4 out of range", "field 'offset': coordinate 200000",
          "field 'ids[1]': expected a whole number", "field 'label': expected a text",
          "field 'target': no object at 'Root/Missing'", "unknown field 'speedd'",
          "unknown component type 'NoSuchType'", "object 'Odd', field 'layer'"})
        EXPECT_TRUE(Log::Contains(fragment)) << fragment;
    auto* fine = Object::Find("Fine")->GetComponent<Holder>();
    EXPECT_EQ(fine->speed, 4.0f);
    // The path is resolved to the object itself, the same one that Find returns, although it lies
    // under another root.
    EXPECT_EQ(fine->target.Get(), Object::Find("Root/Leaf"));
    EXPECT_EQ(Object::Find("Fine")->GetTransform().Position(), Vector3(1, 2, 3));
}

TEST_F(SceneFixture, MalformedSceneFileIsReportedAndNothingLoads) {
    // The text stops after the first object, with the list and the outer object left open.
    SceneManager::SetSceneData("broken", R"({"objects":[{"name":"A"})");
    EXPECT_FALSE(SceneManager::LoadFirstScene("broken"));
    EXPECT_TRUE(Log::Contains("malformed JSON"));
    // A number beyond the range of a double never reaches a field.
    SceneManager::SetSceneData("huge", R"({"objects":[{"name":"A","position":[1e999,0,0]}]})");
    // The whole file is refused here, unlike the 1e300 above: 1e999 does not fit a double, whose
    // limit is about 1.8e308, so the reader fails before any field is looked at.
    EXPECT_FALSE(SceneManager::LoadFirstScene("huge"));
}

TEST_F(SceneFixture, ObjectsAreBuiltInFileOrder) {
    SceneManager::SetSceneData("ordered", R"({"objects":[
        {"name":"x","children":[{"name":"x1"},{"name":"x2"}]},{"name":"y"}]})");
    SceneManager::LoadFirstScene("ordered");
    std::vector<std::string> names;
    // The walk visits objects in the order they were built. A parent comes first, then its
    // children, then the next root, which gives x, x1, x2, y.
    detail::ForEachObject([&](Object* o) { names.push_back(o->Name()); });
    EXPECT_EQ(names, (std::vector<std::string>{"x", "x1", "x2", "y"}));
}

TEST_F(SceneFixture, CopiesOfSceneObjectsRunCreationInsideTheCall) {
    struct Made : Component {
        Vector3 seen;
        // Records where the object stands at the moment it is enabled, which shows whether the
        // position was applied before or after this call.
        void OnEnable() override { seen = GetTransform().Position(); }
    };
    // Registered by hand under an explicit name, the one that "type" uses in the scene text below.
    ComponentRegistry::Register<Made>("SceneTestMade");
    SceneManager::SetSceneData("src", R"({"objects":[{"name":"Proto","active":false,
        "components":[{"type":"SceneTestMade"}]}]})");
    SceneManager::LoadFirstScene("src");
    Object* proto = Object::Find("Proto");
    EXPECT_EQ(proto, nullptr);  // inactive
    std::vector<Object*> found;
    // Find passes over inactive objects, so the walk over all objects is the way to reach the
    // prototype.
    detail::ForEachObject([&](Object* o) { found.push_back(o); });
    ASSERT_EQ(found.size(), 1u);
    Object* copy = Object::Instantiate(found[0], Vector3(5, 0, 0), Quaternion::Identity());
    ASSERT_NE(copy, nullptr);
    // The copy keeps the original's inactive flag from its data.
    EXPECT_FALSE(copy->ActiveSelf());
    copy->SetActive(true);
    // The position given to Instantiate must already be in place when enabling the copy runs
    // OnEnable; otherwise seen would hold some earlier position.
    EXPECT_EQ(copy->GetComponent<Made>()->seen, Vector3(5, 0, 0));
    EXPECT_EQ(copy->Name(), "Proto(Clone)");
}

TEST_F(SceneFixture, ReferencesInsideACopyPointIntoTheCopy) {
    SceneManager::SetSceneData("refs", R"({"objects":[{"name":"Proto","active":false,"children":[{"name":"Part"}],
        "components":[{"type":"Holder","target":"Proto/Part"}]}]})");
    SceneManager::LoadFirstScene("refs");
    Object* proto = nullptr;
    // Proto is inactive and Find would not return it, so it is picked out by name from the walk.
    detail::ForEachObject([&](Object* o) { if (o->Name() == "Proto") proto = o; });
    ASSERT_NE(proto, nullptr);
    Object* copy = Object::Instantiate(proto);
    ASSERT_NE(copy, nullptr);
    auto* h = copy->GetComponent<Holder>();
    ASSERT_TRUE(h->target);
    // The file says "Proto/Part", yet the copy's reference must lead to its own Part. Resolving
    // the path again by name would give the original's child.
    EXPECT_EQ(h->target.Get(), copy->FindChild("Part"));
}

TEST(SceneTemplates, OverridesMergeIntoNamedChildrenAndMatchingComponents) {
    namespace fs = std::filesystem;
    // The seed and a stack address go into the folder name to make a clash with another run
    // unlikely.
    fs::path dir = fs::temp_directory_path() / ("bw_tpl_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                "_" + std::to_string(reinterpret_cast<std::uintptr_t>(&dir)));
    fs::create_directories(dir / "templates");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the template is read.
    std::ofstream(dir / "templates" / "Rig.json") << R"({"name":"Rig","components":[{"type":"Holder","speed":2,"count":3}],
        "children":[{"name":"Arm","components":[{"type":"Holder","label":"arm"}],"children":[{"name":"Hand"}]}]})";
    EngineConfig c;
    // The content folder is part of the engine's configuration and has to be set before the engine
    // is built; SceneFixture's engine has none, which is why this test makes its own.
    c.contentDir = dir.string();
    Engine e{c};
    // Templates are cached across engines, so an earlier "Rig" could otherwise be used in place of
    // the file just written.
    Template::ClearCache();
    SceneManager::SetSceneData("rigs", R"({"objects":[
        {"template":"Rig","name":"Left","components":[{"type":"Holder","count":7}],
         "children":[{"name":"Arm","children":[{"name":"Hand","components":[{"type":"Holder","label":"glove"}]}]},
                     {"name":"Extra"}]},
        {"template":"Rig"}]})");
    ASSERT_TRUE(SceneManager::LoadFirstScene("rigs"));
    Object* left = Object::Find("Left");
    ASSERT_NE(left, nullptr);
    auto* h = left->GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->speed, 2);  // kept from the template
    EXPECT_EQ(h->count, 7);  // overridden
    // Arm in the scene matches the template's Arm by name and is merged into it, while Extra
    // matches nothing and is added: two children, not three.
    EXPECT_EQ(left->ChildCount(), 2);
    EXPECT_EQ(left->FindChild("Arm")->GetComponent<Holder>()->label, "arm");
    ASSERT_NE(left->FindChild("Arm/Hand"), nullptr);
    // The template's Hand has no component at all, so the override adds a Holder here instead of
    // changing one.
    EXPECT_EQ(left->FindChild("Arm/Hand")->GetComponent<Holder>()->label, "glove");
    EXPECT_NE(left->FindChild("Extra"), nullptr);
    // The plain copy is untouched by the other's overrides.
    Object* plain = Object::Find("Rig");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetComponent<Holder>()->count, 3);
    // A Holder on this Hand would mean that the merge for Left had written into the template's own
    // definition.
    EXPECT_EQ(plain->FindChild("Arm/Hand")->GetComponent<Holder>(), nullptr);
    Template::ClearCache();
    fs::remove_all(dir);
}

namespace {
// A content folder of the test's own, with templates written into it.
struct ContentFixture : ::testing::Test {
    TempFolder dir;
    // Held by pointer because the engine can only be built in SetUp, once the content folder is
    // ready.
    std::unique_ptr<Engine> e;
    void SetUp() override {
        std::filesystem::create_directories(dir.File("templates"));
        std::filesystem::create_directories(dir.File("scenes"));
        EngineConfig c;
        c.contentDir = dir.Path();
        e = std::make_unique<Engine>(c);
        Template::ClearCache();
        Log::ClearLines();
    }
    void TearDown() override {
        // The engine goes first, while the cache and the folder it works with still exist; the
        // folder itself is removed later, with the fixture's members.
        e.reset();
        Template::ClearCache();
    }
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir.File(name)) << text; }
    // A chain of n objects, each the only child of the one before.
    static std::string Chain(int n, const std::string& leaf = R"({"name":"Leaf"})") {
        std::string s;
        // Opens n objects, puts the leaf inside the last and then closes them all. Chain(1) gives
        // {"name":"L0","children":[{"name":"Leaf"}]}.
        for (int i = 0; i < n; ++i) s += R"({"name":"L)" + std::to_string(i) + R"(","children":[)";
        s += leaf;
        for (int i = 0; i < n; ++i) s += "]}";
        return s;
    }
};
}  // namespace

TEST_F(ContentFixture, ATemplateThatIncludesItselfIsLeftOutAndTheRestLoads) {
    Write("templates/A.json", R"({"name":"A","children":[{"template":"B"}]})");
    // "Kept" stands after the refused include, so finding it shows that only the looping entry is
    // dropped, not the rest of the list.
    Write("templates/B.json", R"({"name":"B","children":[{"template":"A"},{"name":"Kept"}]})");
    Write("templates/Self.json", R"({"name":"Self","children":[{"template":"Self"}]})");
    SceneManager::SetSceneData("loops", R"({"objects":[{"template":"A"},{"template":"Self"},{"name":"Plain"}]})");
    ASSERT_TRUE(SceneManager::LoadFirstScene("loops"));
    EXPECT_TRUE(Log::Contains("template 'A' includes itself (A > B > A)"));
    EXPECT_TRUE(Log::Contains("template 'Self' includes itself (Self > Self)"));
    Object* a = Object::Find("A");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a->FindChild("B/Kept"), nullptr);
    // The loop is cut where A would appear for the second time: A and B are built, and the A
    // inside B is not.
    EXPECT_EQ(a->FindChild("B/A"), nullptr);
    ASSERT_NE(Object::Find("Self"), nullptr);
    EXPECT_EQ(Object::Find("Self")->ChildCount(), 0);
    EXPECT_NE(Object::Find("Plain"), nullptr);
    // Instantiated on its own the template is refused the same way.
    Object* copy = Object::Instantiate(Template::Load("Self"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ChildCount(), 0);
}

TEST_F(ContentFixture, NestingPastTheLimitIsRefused) {
    // Deeper than the JSON readers take: the file is refused whole.
    SceneManager::SetSceneData("deep", R"({"objects":[)" + Chain(200) + "]}");
    // Each object in the chain adds two JSON levels, itself and its list of children, so 200
    // objects make over 400 levels against a limit of 256.
    EXPECT_FALSE(SceneManager::LoadFirstScene("deep"));
    EXPECT_TRUE(Log::Contains("nested deeper than 256 levels"));

    // Within the file's limit, but templates nest it deeper: the deeper
    // objects are left out and the rest plays.
    Log::ClearLines();
    // Each file has about 200 JSON levels and passes on its own. Stacked, they make 200 nested
    // objects with the leaf as number 201, past the limit of 128.
    Write("templates/Deep.json", Chain(100, R"({"template":"Deeper"})"));
    Write("templates/Deeper.json", Chain(100));
    SceneManager::SetSceneData("stacked", R"({"objects":[{"template":"Deep"},{"name":"Plain"}]})");
    ASSERT_TRUE(SceneManager::LoadFirstScene("stacked"));
    EXPECT_TRUE(Log::Contains("nest deeper than 128 levels"));
    EXPECT_NE(Object::Find("Plain"), nullptr);
    EXPECT_EQ(Object::Find("Leaf"), nullptr);
}

TEST_F(ContentFixture, TemplatesThatMultiplyStopAtTheObjectLimit) {
    // Builds a template with 50 equal children. Three files nested this way ask for 50 * 50 * 50 =
    // 125000 leaves from very little text.
    auto many = [](const std::string& name, const std::string& child) {
        std::string s = R"({"name":")" + name + R"(","children":[)";
        for (int i = 0; i < 50; ++i) s += (i ? "," : "") + child;
        return s + "]}";
    };
    Write("templates/T1.json", many("T1", R"({"template":"T2"})"));
    Write("templates/T2.json", many("T2", R"({"template":"T3"})"));
    Write("templates/T3.json", many("T3", R"({"name":"Leaf"})"));
    SceneManager::SetSceneData("bomb", R"({"objects":[{"name":"First"},{"template":"T1"},{"name":"Last"}]})");
    ASSERT_TRUE(SceneManager::LoadFirstScene("bomb"));
    // The limit is reported once for the load, not once for each object left out.
    EXPECT_EQ(Log::Count("objects; the rest are left out"), 1u);
    EXPECT_NE(Object::Find("First"), nullptr);
    // Objects are built in file order: First comes before the limit is reached, and Last, after
    // the flood, is dropped with the remainder.
    EXPECT_EQ(Object::Find("Last"), nullptr);
}

// Templates placing templates twice, eight deep: 256 leaves, but only as
// many merged definitions as the files have placements; an instance keeps
// its overrides and its copies all the same.
TEST_F(ContentFixture, TemplatesPlacingTemplatesShareOneDefinitionPerPlacement) {
    for (int i = 0; i < 8; ++i) {
        // For i below 7 the text is left without its closing brace, because left and right each
        // add their own name and position and close it. The last template holds two plain leaves
        // instead.
        const std::string next = i == 7 ? R"({"name":"Leaf"})" : R"({"template":"T)" + std::to_string(i + 1) + "\"";
        const std::string left = i == 7 ? next : next + R"(,"name":"L","position":[1,0,0]})";
        const std::string right = i == 7 ? next : next + R"(,"name":"R","position":[0,0,1]})";
        Write("templates/T" + std::to_string(i) + ".json",
              R"({"name":"T)" + std::to_string(i) + R"(","children":[)" + left + "," + right + "]}");
    }
    SceneManager::SetSceneData("doubling", R"({"objects":[{"template":"T0"}]})");
    ASSERT_TRUE(SceneManager::LoadFirstScene("doubling"));
    std::set<const void*> leafDefinitions;
    int leaves = 0;
    detail::ForEachObject([&](Object* o) {
        if (o->Name() == "Leaf") {
            ++leaves;
            // The address of the source data tells definitions apart, so the set counts distinct
            // definitions while leaves counts the objects built from them.
            leafDefinitions.insert(o->SourceData().get());
        }
    });
    // Each of the eight templates doubles the count: 2^8 = 256.
    EXPECT_EQ(leaves, 256);
    // The last template placed twice, with two leaves each: four, not 256.
    EXPECT_EQ(leafDefinitions.size(), 4u);
    Object* deep = Object::Find("T0")->FindChild("L/R/L/R/L/R/L/Leaf");
    ASSERT_NE(deep, nullptr);
    // Sharing definitions must not lose what a placement sets for itself: the right-hand one keeps
    // its own position.
    EXPECT_EQ(Object::Find("T0")->FindChild("R")->GetTransform().LocalPosition(), Vector3(0, 0, 1));
    Object* copy = Object::Instantiate(Object::Find("T0")->FindChild("R/L"));
    ASSERT_NE(copy, nullptr);
    // R/L is an instance of T2, so five more steps lead to T7 and then to its leaf. The copy must
    // hold that whole depth.
    EXPECT_NE(copy->FindChild("R/L/R/L/R/Leaf"), nullptr);
}

TEST_F(ContentFixture, ObjectsShareTheSceneDataInsteadOfCopyingTheirSubtrees) {
    SceneManager::SetSceneData("chain", R"({"objects":[)" + Chain(100) + "]}");
    ASSERT_TRUE(SceneManager::LoadFirstScene("chain"));
    Object* root = Object::Find("L0");
    Object* leaf = Object::Find("Leaf");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(leaf, nullptr);
    // One owner for the whole file: memory stays linear in its size.
    const auto& a = root->SourceData();
    const auto& b = leaf->SourceData();
    // Neither pointer ordering before the other by owner means that both share one control block,
    // even though they point to different parts of the data.
    EXPECT_FALSE(a.owner_before(b) || b.owner_before(a));
    // A copy of an inner object still has its whole subtree.
    Object* middle = root->FindChild("L1/L2");
    ASSERT_NE(middle, nullptr);
    Object* copy = Object::Instantiate(middle);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->FindChild("L3/L4/L5"), nullptr);
    // The copy outlives the scene it was made from.
    copy->KeepAcrossScenes();
    SceneManager::SetSceneData("empty", R"({"objects":[]})");
    SceneManager::LoadScene("empty");
    e->Frame();
    EXPECT_EQ(Object::Find("L0"), nullptr);
    // Copies the copy after the first scene is gone, which works only if the copy keeps its source
    // data alive by itself.
    Object* again = Object::Instantiate(copy);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->FindChild("L3/L4/L5"), nullptr);
}

TEST_F(ContentFixture, AFileLargerThanTheReadLimitIsNotRead) {
    Write("scenes/huge.json", R"({"objects":[]})");
    // The file starts as valid JSON and is only stretched to one byte over the limit, so its size
    // is the reason for the refusal.
    std::filesystem::resize_file(dir.File("scenes/huge.json"), Files::kMaxReadBytes + 1);
    EXPECT_FALSE(SceneManager::LoadFirstScene("huge"));
    EXPECT_TRUE(Log::Contains("larger than"));
}

TEST_F(ContentFixture, ATemplatesPathsToItselfReachEachCopyWhateverItsNameOrParent) {
    // Both targets are written from the template's own root name, one going down to Hand and one
    // going up from Arm to the root.
    Write("templates/Rig.json", R"({"name":"Rig","components":[{"type":"Holder","target":"Rig/Arm/Hand"}],
        "children":[{"name":"Arm","components":[{"type":"Holder","target":"Rig"}],"children":[{"name":"Hand"}]}]})");
    SceneManager::SetSceneData("rigs", R"({"objects":[
        {"template":"Rig"},
        {"template":"Rig","name":"Left"},
        {"name":"Base","children":[{"template":"Rig"}]},
        {"template":"Rig","name":"Aimed","components":[{"type":"Holder","target":"Left"}]}]})");
    ASSERT_TRUE(SceneManager::LoadFirstScene("rigs"));
    // The three copies differ in what could break such a path: one keeps the name, one is renamed,
    // and one sits under a parent.
    for (const char* path : {"Rig", "Left", "Base/Rig"}) {
        SCOPED_TRACE(path);
        Object* rig = Object::Find(path);
        ASSERT_NE(rig, nullptr);
        EXPECT_EQ(rig->GetComponent<Holder>()->target.Get(), rig->FindChild("Arm/Hand"));
        EXPECT_EQ(rig->FindChild("Arm")->GetComponent<Holder>()->target.Get(), rig);
    }
    // A path the scene gives to another object is left alone.
    EXPECT_EQ(Object::Find("Aimed")->GetComponent<Holder>()->target.Get(), Object::Find("Left"));
}

// Data that used to be taken silently: each gives a line naming the object
// and what was done, and the rest of the scene loads.
TEST_F(ContentFixture, FieldsThatMeanNothingAreSaidAndTheFieldKeepsItsValue) {
    // Four objects each carry one fault, and Plain comes last to show that loading went on past
    // them.
    SceneManager::SetSceneData("odd", R"({"objects": [
        {"name": "Zero", "rotation": [0, 0, 0, 0]},
        {"name": "Spaced", "components": [{"type": "Image", "color": "# f f f"}]},
        {"name": "Twice", "components": [{"type": "Body", "mass": 2}, {"type": "Body", "mass": 5}]},
        {"name": "Numbered", "template": 5},
        {"name": "Plain"}]})");
    ASSERT_TRUE(SceneManager::LoadFirstScene("odd"));
    EXPECT_TRUE(Log::Contains("object 'Zero', field 'rotation': a quaternion of zeros is no rotation"));
    EXPECT_EQ(Object::Find("Zero")->GetTransform().Rotation(), Quaternion());
    EXPECT_TRUE(Log::Contains("object 'Spaced', component 'Image', field 'color': expected a colour"));
    // The text has spaces between its digits and is refused, so the image keeps the white it
    // started with.
    EXPECT_EQ(Object::Find("Spaced")->GetComponent<Image>()->color, Color(1, 1, 1, 1));
    EXPECT_TRUE(Log::Contains("object 'Twice': component 1 is a second 'Body'; left out"));
    // The first of two equal components wins: the mass stays 2 and the 5 is never applied.
    EXPECT_EQ(Object::Find("Twice")->GetComponent<Body>()->mass, 2.0f);
    EXPECT_TRUE(Log::Contains("'template' 5 is not a template name"));
    EXPECT_NE(Object::Find("Numbered"), nullptr);
    EXPECT_NE(Object::Find("Plain"), nullptr);
}
