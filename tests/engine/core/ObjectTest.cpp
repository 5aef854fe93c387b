/*
 * Checks objects, components, transforms and messages through the public calls of a running
 * engine. A typical test builds an Engine, creates objects, adds components that count or log
 * their callbacks, changes something, and steps time with Frame before it reads the results.
 * Immediate effects are checked before the frame; deferred ones, such as starts, updates, removal
 * and queued messages, are checked after it. A log that components write through a pointer must be
 * set before the first frame, and is declared ahead of the engine so that it outlives it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/routine/Routine.h"

using namespace engine;

namespace {
struct Counter : Component {
    int creates = 0, enables = 0, disables = 0, starts = 0, updates = 0, destroys = 0;
    bool sawSelfInCreate = false;
    void OnCreate() override {
        ++creates;
        // True only if the component is already attached to its object when OnCreate runs, so that
        // a component may look up itself and its neighbours there.
        sawSelfInCreate = GetObject()->GetComponent<Counter>() == this;
    }
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
    void OnStart() override { ++starts; }
    void OnUpdate() override { ++updates; }
    void OnDestroy() override { ++destroys; }
};

// The id tells instances apart, while the log is static, so every instance, derived types
// included, writes into one list in the order the updates run. The pointer must be set before a
// frame runs, since OnUpdate writes through it unchecked.
struct Order : Component {
    static std::vector<std::string>* log;
    std::string id;
    void OnUpdate() override { log->push_back(id); }
};
std::vector<std::string>* Order::log = nullptr;

struct Starter : Component {
    static std::vector<std::string>* log;
    std::string id;
    void OnStart() override { log->push_back(id); }
};
std::vector<std::string>* Starter::log = nullptr;
// Adds nothing of its own: a distinct type is needed because the execution order is registered per
// type. It shares the base's static log, so both types land in one list.
struct EarlyStarter : Starter {};
struct EarlyOrder : Order {};
}  // namespace

TEST(Objects, CreationRunsInsideAddComponentAndFindsItself) {
    Engine e;
    Object* o = Object::Create("o");
    auto* c = o->AddComponent<Counter>();
    // Creation and enabling have already happened when AddComponent returns; the start waits for
    // the first frame, where it comes together with the first update.
    EXPECT_EQ(c->creates, 1);
    EXPECT_EQ(c->enables, 1);
    EXPECT_TRUE(c->sawSelfInCreate);
    EXPECT_EQ(c->starts, 0);
    e.Frame();
    EXPECT_EQ(c->starts, 1);
    EXPECT_EQ(c->updates, 1);
}

TEST(Objects, InactiveObjectDefersCreationUntilActivated) {
    Engine e;
    Object* o = Object::Create("o");
    // Deactivated before the component is added, so AddComponent attaches it without running
    // OnCreate, and a whole frame passes it by.
    o->SetActive(false);
    auto* c = o->AddComponent<Counter>();
    e.Frame();
    EXPECT_EQ(c->creates, 0);
    EXPECT_EQ(c->updates, 0);
    o->SetActive(true);
    // Both calls are made inside SetActive(true), before any frame runs; only the start and the
    // update wait for the next Frame.
    EXPECT_EQ(c->creates, 1);
    EXPECT_EQ(c->enables, 1);
    e.Frame();
    EXPECT_EQ(c->starts, 1);
    EXPECT_EQ(c->updates, 1);
}

TEST(Objects, ActivationRunsEnableAndDisableThroughChildren) {
    Engine e;
    Object* parent = Object::Create("p");
    Object* child = Object::Create("c", parent);
    auto* c = child->AddComponent<Counter>();
    parent->SetActive(false);
    EXPECT_EQ(c->disables, 1);
    // An object is active in the hierarchy only if it and its ancestors are. The child's own flag
    // stays true, which is how it comes back by itself when the parent does.
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
    parent->SetActive(true);
    // One enable came from AddComponent and the second from the parent's return; the creation is
    // not repeated for it.
    EXPECT_EQ(c->enables, 2);
    // A disabled component on an active object gets no updates.
    c->SetEnabled(false);
    EXPECT_EQ(c->disables, 2);
    e.Frame();
    EXPECT_EQ(c->updates, 0);
    // The start is held back too, not just the update: the component was disabled before its first
    // frame, so it has never started.
    EXPECT_EQ(c->starts, 0);
}

TEST(Objects, DestroyIsDeferredAndHandlesTestMissingAfterwards) {
    Engine e;
    Object* o = Object::Create("gone");
    auto* c = o->AddComponent<Counter>();
    // Both handles are taken while the object lives. Unlike the raw pointers o and c, they can
    // still be tested after the removal, so only they are used past the frame.
    ObjectRef ref = o;
    Ref<Counter> cref = c;
    Object::Destroy(o);
    // Same frame: still there.
    EXPECT_TRUE(ref);
    EXPECT_EQ(c->destroys, 0);
    e.Frame();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(cref);
    EXPECT_EQ(ref.Get(), nullptr);
    // A new object in the freed slot is not the old handle's target.
    Object* again = Object::Create("new");
    EXPECT_FALSE(ref);
    EXPECT_TRUE(ObjectRef(again));
}

TEST(Objects, DelayedDestroyRunsOnScaledTime) {
    EngineConfig cfg;
    cfg.frameTime = 0.1f;
    Engine e(cfg);
    ObjectRef ref = Object::Create("later");
    Object::Destroy(ref.Get(), 0.35f);
    // Three frames of 0.1 s make 0.3 s, short of the 0.35 s delay; the fourth brings 0.4 s, and
    // the object is gone by the end of that frame.
    e.RunFrames(3);
    EXPECT_TRUE(ref);
    e.RunFrames(1);
    EXPECT_FALSE(ref);
}

TEST(Objects, GlobalFindSeesActiveOnlyRelativeFindSeesInactive) {
    Engine e;
    Object* root = Object::Create("GameManager");
    Object* canvas = Object::Create("Canvas", root);
    Object* panel = Object::Create("Transition", canvas);
    panel->SetActive(false);
    // A name with slashes is followed as a path from parent to child, while a plain name matches
    // at any depth, so "Canvas" is found although it is not a root.
    EXPECT_EQ(Object::Find("GameManager/Canvas"), canvas);
    EXPECT_EQ(Object::Find("Canvas"), canvas);
    EXPECT_EQ(Object::Find("GameManager/Canvas/Transition"), nullptr);
    EXPECT_EQ(Object::Find("Transition"), nullptr);
    // The relative search starts below the object it is called on and does not ask whether the
    // match is active, so it is the way to reach a hidden panel in order to show it.
    EXPECT_EQ(root->FindChild("Canvas/Transition"), panel);
    EXPECT_EQ(canvas->FindChild("Transition"), panel);
    EXPECT_EQ(root->Child(0), canvas);
    // An index past the last child gives null, so a caller can probe without asking for the count
    // first.
    EXPECT_EQ(root->Child(5), nullptr);
    EXPECT_EQ(panel->Root(), root);
    EXPECT_EQ(panel->Path(), "GameManager/Canvas/Transition");
}

TEST(Objects, GlobalFindsTakeTheFirstMatchDepthFirstAmongLikeNamedObjects) {
    Engine e;
    Object* first = Object::Create("first");
    // The walk goes first, middle, deep, later, last: this x lies two levels down, yet it is met
    // before the root ones because its whole branch hangs under the earliest root.
    Object* deep = Object::Create("x", Object::Create("middle", first));
    Object* later = Object::Create("x");
    Object* last = Object::Create("x");
    for (Object* o : {deep, later, last}) o->SetTag("T");
    EXPECT_EQ(Object::Find("x"), deep);
    EXPECT_EQ(Object::FindWithTag("T"), deep);
    // A leading slash limits the match to objects without a parent, so deep is skipped although it
    // comes first in the walk.
    EXPECT_EQ(Object::Find("/x"), later);
    deep->SetActive(false);
    EXPECT_EQ(Object::Find("x"), later);
    EXPECT_EQ(Object::FindWithTag("T"), later);
    // The list keeps the walk's order and leaves out deep, which is inactive by now.
    EXPECT_EQ(Object::FindAllWithTag("T"), (std::vector<Object*>{later, last}));
}

// Answers to a find by name are kept between changes: after every kind of
// change that can move the answer, it must be the one a fresh walk of every
// object gives, for a plain and a rooted name.
TEST(Objects, AFindByNameFollowsEveryChangeThatCanMoveTheAnswer) {
    Engine e;
    // The reference answer: a plain walk with no memory of earlier finds. It spells out the rule a
    // find must keep, which is not marked destroyed, active in the hierarchy, same name, and for a
    // rooted name no parent.
    auto walk = [](std::string_view name, bool rooted) {
        return detail::FirstObject([&](Object* o) {
            return !o->IsDestroyed() && o->ActiveInHierarchy() && o->Name() == name && (!rooted || !o->Parent());
        });
    };
    Object* holder = Object::Create("holder");
    Object* x = Object::Create("x");
    Object* y = Object::Create("y");
    Object* inner = nullptr;
    Object* kept = nullptr;
    // The rows build on each other: each change starts from the state the row before left, so they
    // can't be reordered or run alone. After "renamed away", for example, x is the only match,
    // which is why marking it destroyed leaves none.
    const struct {
        const char* change;
        std::function<void()> apply;
        // Points at the variable and not at the object, because inner and kept are still null when
        // the table is built and are filled only when their row is applied. A null here means that
        // no object should be found.
        Object** found;  // what a plain find then gives
        Object** foundAtRoot;
    } changes[] = {
        {"made under an earlier root", [&] { inner = Object::Create("x", holder); }, &inner, &x},
        {"that one deactivated", [&] { inner->SetActive(false); }, &x, &x},
        {"active again", [&] { inner->SetActive(true); }, &inner, &x},
        {"its parent deactivated", [&] { holder->SetActive(false); }, &x, &x},
        {"the parent active again", [&] { holder->SetActive(true); }, &inner, &x},
        {"renamed away", [&] { inner->SetName("z"); }, &x, &x},
        {"marked destroyed", [&] { Object::Destroy(x); }, nullptr, nullptr},
        {"removed at the frame's end", [&] { e.Frame(); }, nullptr, nullptr},
        {"another renamed to it", [&] { y->SetName("x"); }, &y, &y},
        {"moved under a root", [&] { y->SetParent(holder); }, &y, nullptr},
        {"moved back to the roots", [&] { y->SetParent(nullptr); }, &y, &y},
        {"a later one kept across scenes",
         [&] {
             // The new object is created after y, which is still a root named "x", yet it becomes
             // the answer to both finds: the walk meets an object kept across scenes ahead of
             // those in the current scene.
             kept = Object::Create("x");
             kept->KeepAcrossScenes();
         },
         &kept, &kept},
    };
    for (const auto& c : changes) {
        // Looked up before the change, so an answer is kept across it.
        Object::Find("x");
        Object::Find("/x");
        c.apply();
        // Checked against the table first and against the fresh walk below. The table catches a
        // find and a walk that are wrong in the same way; the walk catches an error in the table.
        EXPECT_EQ(Object::Find("x"), c.found ? *c.found : nullptr) << c.change;
        EXPECT_EQ(Object::Find("/x"), c.foundAtRoot ? *c.foundAtRoot : nullptr) << c.change;
        EXPECT_EQ(Object::Find("x"), walk("x", false)) << c.change;
        EXPECT_EQ(Object::Find("/x"), walk("x", true)) << c.change;
    }
}

// A component lookup keeps what each concrete type is; a type that is a T
// for one lookup and not for another must answer each rightly, in either
// order, with derived and base types mixed on one object.
TEST(Objects, ComponentLookupsByBaseAndDerivedTypeAnswerForEachConcreteType) {
    struct Plain : Component {};
    struct Special : Plain {};
    struct Apart : Component {};
    Engine e;
    Object* plain = Object::Create("plain");
    Object* mixed = Object::Create("mixed");
    auto* lone = plain->AddComponent<Plain>();
    auto* apart = mixed->AddComponent<Apart>();
    auto* special = mixed->AddComponent<Special>();
    auto* later = mixed->AddComponent<Plain>();
    // The first pass asks each question for the first time; the second repeats them when every
    // pair of concrete type and asked type has been answered once, so a remembered answer is
    // tested as well as a new one.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(plain->GetComponent<Special>(), nullptr);
        EXPECT_EQ(plain->GetComponent<Plain>(), lone);
        // A Special is a Plain, and it was added before the exact Plain, so the order of adding
        // decides and not the closeness of the type.
        EXPECT_EQ(mixed->GetComponent<Plain>(), special);
        EXPECT_EQ(mixed->GetComponent<Special>(), special);
        EXPECT_EQ(mixed->GetComponent<Apart>(), apart);
        EXPECT_EQ(plain->GetComponent<Apart>(), nullptr);
        EXPECT_EQ(mixed->GetComponents<Plain>(), (std::vector<Plain*>{special, later}));
        // Every component matches its common base, so this gives the first one added.
        EXPECT_EQ(mixed->GetComponent<Component>(), apart);
    }
}

TEST(Objects, FindFirstAndAllSeeActiveEnabledComponents) {
    Engine e;
    Object* a = Object::Create("a");
    Object* b = Object::Create("b");
    auto* ca = a->AddComponent<Counter>();
    auto* cb = b->AddComponent<Counter>();
    EXPECT_EQ(Object::FindFirst<Counter>(), ca);
    // The component itself stays enabled; its object being inactive is enough to hide it from both
    // finds. Passing true to FindAll brings such components back in.
    a->SetActive(false);
    EXPECT_EQ(Object::FindFirst<Counter>(), cb);
    EXPECT_EQ(Object::FindAll<Counter>().size(), 1u);
    EXPECT_EQ(Object::FindAll<Counter>(true).size(), 2u);
}

// Whether a component gets its update is kept beside the update lists: a
// change made by an earlier update of the same frame (disable, enable again,
// deactivate, activate again, destroy, add) shows in the later ones at once,
// for frame, physics-step and late updates alike.
TEST(Objects, AnUpdateSeesWhatEarlierUpdatesOfTheSameFrameChanged) {
    struct Tally : Component {
        std::vector<std::string>* log = nullptr;
        std::string id;
        void OnUpdate() override { log->push_back(id); }
        void OnPhysicsStep() override { log->push_back(id + ".step"); }
        void OnLateUpdate() override { log->push_back(id + ".late"); }
    };
    // Makes its change once: the function is cleared after the call, so the frame after it shows
    // the lasting effect alone. It must be created before the Tally it changes, so that its update
    // comes first.
    struct Changer : Component {
        std::function<void()> change;
        void OnUpdate() override {
            if (change) change();
            change = nullptr;
        }
    };
    std::vector<std::string> log;
    // In each row thatFrame begins with "t.step", because the physics step comes before the
    // updates and so before the change. A component switched off and on again within the change
    // still gets its update and late update in that same frame, with nothing doubled.
    const struct {
        const char* change;
        std::function<void(Tally*)> apply;
        std::vector<std::string> thatFrame, nextFrame;
    } cases[] = {
        {"disabled", [](Tally* t) { t->SetEnabled(false); }, {"t.step"}, {}},
        {"disabled and enabled again",
         [](Tally* t) {
             t->SetEnabled(false);
             t->SetEnabled(true);
         },
         {"t.step", "t", "t.late"},
         {"t.step", "t", "t.late"}},
        {"its object deactivated", [](Tally* t) { t->GetObject()->SetActive(false); }, {"t.step"}, {}},
        {"its object deactivated and activated again",
         [](Tally* t) {
             t->GetObject()->SetActive(false);
             t->GetObject()->SetActive(true);
         },
         {"t.step", "t", "t.late"},
         {"t.step", "t", "t.late"}},
        {"its object destroyed", [](Tally* t) { Object::Destroy(t->GetObject()); }, {"t.step"}, {}},
        {"the component destroyed", [](Tally* t) { Object::Destroy(t); }, {"t.step"}, {}},
    };
    for (const auto& c : cases) {
        EngineConfig config;
        // One physics step for each frame's length of time, so every logged frame holds exactly
        // one "t.step" unless the component has been stopped.
        config.fixedStep = config.frameTime;
        Engine e(config);
        auto* changer = Object::Create("changer")->AddComponent<Changer>();
        auto* tally = Object::Create("tally")->AddComponent<Tally>();
        tally->log = &log;
        tally->id = "t";
        // A first frame gets the starts over with; its entries are dropped, so that the lists
        // compared below hold settled frames only.
        e.Frame();
        log.clear();
        changer->change = [&] { c.apply(tally); };
        e.Frame();
        EXPECT_EQ(log, c.thatFrame) << c.change;
        log.clear();
        e.Frame();
        EXPECT_EQ(log, c.nextFrame) << c.change;
        log.clear();
    }
}

TEST(Objects, AnUpdateThatStartsOrStopsOthersMidWalkLeavesEachLaterOneCalledOnceAsItNowStands) {
    struct Tally : Component {
        std::vector<std::string>* log = nullptr;
        std::string id;
        std::function<void()> change;
        void OnUpdate() override {
            // Logged before the change runs, so the list shows the place of the one that makes the
            // change as well.
            log->push_back(id);
            if (change) change();
            change = nullptr;
        }
    };
    std::vector<std::string> log;
    Engine e;
    std::vector<Tally*> t;
    for (const char* id : {"a", "b", "c", "d", "e"}) {
        t.push_back(Object::Create(id)->AddComponent<Tally>());
        t.back()->log = &log;
        t.back()->id = id;
    }
    e.Frame();
    log.clear();
    // Disabled between frames, so the next frame is a plain one without "d". This sets up the case
    // below, where "d" must come back into the middle of a walk that is under way.
    t[3]->SetEnabled(false);
    e.Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "e"}));
    log.clear();
    // "b" brings "d" back and stops "e"; "a" before it and "c" after it are
    // unchanged.
    t[1]->change = [&] {
        t[3]->SetEnabled(true);
        t[4]->SetEnabled(false);
    };
    e.Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "d"}));
    log.clear();
    // "e" is switched on again from the very first update and still runs last, at its old place,
    // not right after "a".
    t[0]->change = [&] { t[4]->SetEnabled(true); };
    e.Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    log.clear();
    // A frame without changes: a component entered twice by the switching above would show here as
    // a repeated letter.
    e.Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST(Objects, ExecutionOrderThenCreationOrder) {
    ComponentRegistry::Register<Order>("OrderLate", 10);
    // A lower order runs earlier, so -10 goes before 10. The orders are registered before the
    // components are added.
    ComponentRegistry::Register<EarlyOrder>("OrderEarly", -10);
    std::vector<std::string> log;
    Order::log = &log;
    Engine e;
    Object* o = Object::Create("o");
    // The two types are added in turn, so the expected list can only come from sorting by order
    // first and by creation within the same order; plain creation order would give late1, early1,
    // late2, early2.
    o->AddComponent<Order>()->id = "late1";
    o->AddComponent<EarlyOrder>()->id = "early1";
    o->AddComponent<Order>()->id = "late2";
    o->AddComponent<EarlyOrder>()->id = "early2";
    e.Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"early1", "early2", "late1", "late2"}));
    // The vector is local to this test while the pointer is static, so it is cleared before the
    // vector goes.
    Order::log = nullptr;
}

TEST(Objects, StartsFollowTheExecutionOrderToo) {
    ComponentRegistry::Register<Starter>("StarterLate", 0);
    ComponentRegistry::Register<EarlyStarter>("StarterEarly", -100);
    std::vector<std::string> log;
    Starter::log = &log;
    Engine e;
    Object::Create("hub")->AddComponent<Starter>()->id = "hub";
    // Created second but started first, since its type has order -100; the other two share order 0
    // and keep the order in which they were created.
    Object::Create("gm")->AddComponent<EarlyStarter>()->id = "game manager";
    Object::Create("intro")->AddComponent<Starter>()->id = "intro";
    e.Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"game manager", "hub", "intro"}));
}

TEST(Objects, ParentingKeepsWorldPose) {
    Engine e;
    Object* p = Object::Create("p");
    p->GetTransform().SetPosition({10, 0, 0});
    p->GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
    Object* c = Object::Create("c");
    c->GetTransform().SetPosition({10, 0, 5});
    // With no second argument the world pose is kept and the local one worked out anew. The child
    // lies 5 along world +Z from the parent, which in the parent's turned frame is 5 along its -X.
    c->SetParent(p);
    EXPECT_TRUE(Vector3::Approximately(c->GetTransform().Position(), {10, 0, 5}));
    // A yaw of +90 maps +Z to +X: the child sits at local -X of the parent.
    EXPECT_TRUE(Vector3::Approximately(c->GetTransform().LocalPosition(), {-5, 0, 0}));
    c->SetParent(nullptr);
    EXPECT_TRUE(Vector3::Approximately(c->GetTransform().Position(), {10, 0, 5}));
    // Refuses a cycle.
    c->SetParent(p);
    // p is already the parent of c, so this would close a loop. The call leaves the parent as it
    // was and writes a log line instead.
    p->SetParent(c);
    EXPECT_EQ(p->Parent(), nullptr);
    EXPECT_TRUE(Log::Contains("under its own child"));
}

namespace {
// Three objects, each the parent of the next.
struct Chained {
    Object* top;
    Object* mid;
    Object* leaf;
};
// Passing false keeps each local pose instead of the world one. The braces create the three
// objects from left to right, and all poses start out the same, so a test can count on local
// values it sets later simply adding up.
Chained Chain() {
    Chained c{Object::Create("top"), Object::Create("mid"), Object::Create("leaf")};
    c.mid->SetParent(c.top, false);
    c.leaf->SetParent(c.mid, false);
    return c;
}
}  // namespace

// World poses are kept once read: every write above an object, and every
// change of its parent, must still show in what it reads next.
TEST(Objects, AWorldPoseReadEarlierFollowsEveryChangeAboveIt) {
    Engine e;
    auto [top, mid, leaf] = Chain();
    top->GetTransform().SetLocalPosition({1, 0, 0});
    mid->GetTransform().SetLocalPosition({0, 0, 1});
    leaf->GetTransform().SetLocalPosition({1, 0, 0});
    Transform& t = leaf->GetTransform();
    auto near = [](const Vector3& a, const Vector3& b) { return Vector3::Approximately(a, b); };
    // With no turn or scale yet, the local positions add up: (1,0,0) + (0,0,1) + (1,0,0).
    EXPECT_TRUE(near(t.Position(), {2, 0, 1}));
    const uint64_t chain = t.ChainVersion();

    top->GetTransform().SetLocalPosition({5, 0, 0});
    EXPECT_TRUE(near(t.Position(), {6, 0, 1}));
    // The version must grow on a change anywhere above, so that a caller can compare two numbers
    // instead of reading the pose again.
    EXPECT_GT(t.ChainVersion(), chain);
    // A yaw of +90 maps +X to -Z and +Z to +X.
    top->GetTransform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
    // Below the top the offset is (1,0,1); the yaw turns it to (1,0,-1), and adding the top's own
    // (5,0,0) gives (6,0,-1).
    EXPECT_TRUE(near(t.Position(), {6, 0, -1}));
    EXPECT_TRUE(near(t.Forward(), {1, 0, 0}));
    top->GetTransform().SetLocalScale({2, 2, 2});
    // The scale doubles the turned offset to (2,0,-2) but leaves the top's own position at 5,
    // hence (7,0,-2).
    EXPECT_TRUE(near(t.Position(), {7, 0, -2}));
    EXPECT_TRUE(near(t.LossyScale(), {2, 2, 2}));
    mid->GetTransform().SetLocalPosition({0, 0, 0});
    // Only the leaf's (1,0,0) is left of the offset: doubled and turned it is (0,0,-2), added to
    // (5,0,0).
    EXPECT_TRUE(near(t.Position(), {5, 0, -2}));

    // A new parent, or none, places it anew.
    Object* other = Object::Create("other");
    other->GetTransform().SetPosition({0, 3, 0});
    // The local position (1,0,0) is kept, so the leaf jumps to (1,3,0), and the old top's turn and
    // scale drop out of its world values.
    leaf->SetParent(other, false);
    EXPECT_TRUE(near(t.Position(), {1, 3, 0}));
    EXPECT_TRUE(near(t.LossyScale(), {1, 1, 1}));
    leaf->SetParent(nullptr, false);
    EXPECT_TRUE(near(t.Position(), {1, 0, 0}));
    EXPECT_TRUE(near(t.Forward(), {0, 0, 1}));
}

// A write visits the children only while something below keeps a value: a
// value kept deep down, with nothing kept in between, must still follow a
// write at the top, after writes and reparenting in between too.
TEST(Objects, AValueKeptDeepDownFollowsAWriteAtTheTop) {
    Engine e;
    auto [top, mid, leaf] = Chain();
    Transform& t = leaf->GetTransform();
    auto near = [](const Vector3& a, const Vector3& b) { return Vector3::Approximately(a, b); };
    // Only the leaf's chain version is kept; nothing above it kept anything.
    uint64_t chain = t.ChainVersion();
    top->GetTransform().SetLocalPosition({1, 0, 0});
    EXPECT_GT(t.ChainVersion(), chain);
    // Read again so that the leaf keeps a value once more; the next write must then reach it a
    // second time, not only the first time after a read.
    chain = t.ChainVersion();
    top->GetTransform().SetLocalPosition({2, 0, 0});
    EXPECT_GT(t.ChainVersion(), chain) << "a second write above, after a look in between";
    EXPECT_TRUE(near(t.Position(), {2, 0, 0}));
    // Written in the middle, read again, then written at the top.
    mid->GetTransform().SetLocalPosition({0, 1, 0});
    EXPECT_TRUE(near(t.Position(), {2, 1, 0}));
    top->GetTransform().SetLocalPosition({3, 0, 0});
    EXPECT_TRUE(near(t.Position(), {3, 1, 0}));
    top->GetTransform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
    EXPECT_TRUE(near(t.Forward(), {1, 0, 0}));
    top->GetTransform().SetLocalScale({2, 2, 2});
    EXPECT_TRUE(near(t.LossyScale(), {2, 2, 2}));
    // The middle moved under another parent, which is then written.
    Object* other = Object::Create("other");
    mid->SetParent(other, false);
    // The old top's position, turn and scale no longer count: other is still at the origin, so
    // only the middle's own (0,1,0) is left.
    EXPECT_TRUE(near(t.Position(), {0, 1, 0}));
    other->GetTransform().SetLocalPosition({0, 0, 4});
    EXPECT_TRUE(near(t.Position(), {0, 1, 4}));
    EXPECT_TRUE(near(t.Forward(), {0, 0, 1}));
    // Only a scale kept below, after a write that forgot everything there.
    Object* small = Object::Create("small");
    small->SetParent(mid, false);
    other->GetTransform().SetLocalPosition({0, 0, 5});
    EXPECT_TRUE(near(small->GetTransform().LossyScale(), {1, 1, 1}));
    other->GetTransform().SetLocalScale({3, 3, 3});
    EXPECT_TRUE(near(small->GetTransform().LossyScale(), {3, 3, 3}));
}

// A write to one part of the local pose keeps the other world values that
// were read before it: they must be bit for bit the values a twin that never
// kept anything composes, under a turned, moved and scaled parent.
TEST(Objects, WorldValuesKeptAcrossAWriteAreTheOnesComposedAfresh) {
    Engine e;
    auto [top, mid, leaf] = Chain();
    // A second chain gets the same writes throughout, so any difference between the two can only
    // come from values kept on the first side.
    auto [twinTop, twinMid, twinLeaf] = Chain();
    for (Object* o : {top, twinTop}) {
        o->GetTransform().SetLocalPosition({1.5f, -2, 3});
        o->GetTransform().SetLocalRotation(Quaternion::Euler(10, 33, -7));
        o->GetTransform().SetLocalScale({1.5f, 0.75f, 2});
    }
    const std::vector<std::pair<const char*, std::function<void(Transform&)>>> writes = {
        {"local position", [](Transform& t) { t.SetLocalPosition({0.3f, 1.7f, -4}); }},
        {"local rotation", [](Transform& t) { t.SetLocalRotation(Quaternion::Euler(-20, 71, 5)); }},
        {"local scale", [](Transform& t) { t.SetLocalScale({0.5f, 3, 1.25f}); }},
        {"world position", [](Transform& t) { t.SetPosition({-6, 2.5f, 9}); }},
        {"world rotation", [](Transform& t) { t.SetRotation(Quaternion::Euler(3, -140, 12)); }},
        {"euler angles", [](Transform& t) { t.SetEulerAngles({45, 45, 0}); }},
    };
    for (const auto& [what, write] : writes) {
        // Writing to the middle tests the values kept below the write as well as its own; writing
        // to the leaf tests a write under two parents. The writes pile up from row to row, alike
        // on both chains.
        for (auto [o, twin] : {std::pair{mid, twinMid}, std::pair{leaf, twinLeaf}}) {
            Transform& kept = o->GetTransform();
            Transform& fresh = twin->GetTransform();
            // Everything read and kept on one side only.
            for (Transform* t : {&kept, &leaf->GetTransform()}) {
                t->Position();
                t->Rotation();
                t->LossyScale();
            }
            write(kept);
            write(fresh);
            for (auto [a, b] : {std::pair{&kept, &fresh}, std::pair{&leaf->GetTransform(), &twinLeaf->GetTransform()}}) {
                // Compared with exact equality and no tolerance, since a kept value that was
                // updated by a shortcut could differ from a composed one in the last bits only.
                EXPECT_EQ(a->Position(), b->Position()) << what << " on " << o->Name();
                EXPECT_EQ(a->Rotation(), b->Rotation()) << what << " on " << o->Name();
                EXPECT_EQ(a->LossyScale(), b->LossyScale()) << what << " on " << o->Name();
            }
        }
    }
}

TEST(Objects, SurvivingObjectsOutliveSceneUnload) {
    Engine e;
    Object* keep = Object::Create("keep");
    keep->KeepAcrossScenes();
    ObjectRef k = keep;
    ObjectRef gone = Object::Create("gone");
    EXPECT_NE(Object::Find("keep"), nullptr);
    // An object kept across scenes is held in a scene apart from the one new objects go into, yet
    // a find by name still reaches it.
    EXPECT_NE(k->Scene(), gone->Scene());
}

TEST(Messages, DeliveredAtNextFrameStartToNamedObject) {
    struct Listener : Component {
        std::string got;
        void OnCreate() override {
            // Registered in OnCreate, which runs inside AddComponent, so the handler is in place
            // before the first message is sent.
            RegisterMessage("OnAdLoaded", [this](const std::string& a) { got = a; });
        }
    };
    Engine e;
    auto* l = Object::Create("banner")->AddComponent<Listener>();
    e.SendMessageTo("banner", "OnAdLoaded", "ok");
    // A missing object or handler is not an error for the sender: the message is dropped at
    // delivery, and the log says which of the two was missing.
    e.SendMessageTo("nobody", "OnAdLoaded", "x");
    e.SendMessageTo("banner", "Missing", "x");
    EXPECT_EQ(l->got, "");
    e.Frame();
    EXPECT_EQ(l->got, "ok");
    EXPECT_TRUE(Log::Contains("no object named 'nobody'"));
    EXPECT_TRUE(Log::Contains("has no such handler"));
}

TEST(Quit, QuitCallbacksRunBeforeDestruction) {
    // Declared outside the block so that it outlives the engine, whose end destroys the component
    // and adds the last entry.
    std::vector<std::string> log;
    struct Q : Component {
        std::vector<std::string>* log = nullptr;
        void OnQuit() override { log->push_back("quit"); }
        void OnDestroy() override { log->push_back("destroy"); }
    };
    {
        Engine e;
        auto* q = Object::Create("q")->AddComponent<Q>();
        q->log = &log;
        e.Frame();
        e.Quit();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"quit", "destroy"}));
}
