// What must hold at every moment of play, watched over each level's demo and
// the whole road: the bear never sinks into the ground, no boss leaves its
// arena, no enemy stands inside a solid thing, and nothing falls out of the
// world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Runner.h"
#include "Scripts/Enemy.h"
#include "Scripts/EnemyManager.h"
#include "Scripts/GuardianBoss.h"
#include "Scripts/LaunchPlateform.h"
#include "Scripts/PlayerController.h"
#include "Scripts/ReindeerController.h"
#include "Scripts/TurtleBoss.h"
#include "Scripts/YetiBoss.h"
#include "engine/core/Object.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/resource/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/FileSystem.h"
#include "engine/store/TempFolder.h"

using engine::Object;
using engine::Vector3;

namespace {

// Checked every this many frames.
constexpr int kEvery = 5;
// How far the bear's feet may be below the ground under it.
constexpr float kSink = 0.1f;
// A height in world Y; only an object whose position is strictly below it counts as fallen.
constexpr float kFloorOfTheWorld = -20;

// Breaches are collected rather than asserted on the spot, so one run can report several. The
// frame count and the list belong to a single run, so each run needs its own instance.
class Invariants {
public:
    void Check(double time) {
        // With kEvery at 5, calls 1 to 4 return here and call 5 does the work, then 10, 15 and so
        // on. A breach that comes and goes between two checks is not seen.
        if (++frame_ % kEvery) return;
        now_ = time;
        Bear();
        engine::detail::ForEachObject([&](Object* o) {
            if (o->IsDestroyed() || !o->ActiveInHierarchy()) return;
            Fallen(o);
            Enemy(o);
            Boss(o);
        });
    }
    std::vector<std::string> faults;

private:
    void Fault(const std::string& what) {
        // A lasting breach is added again at each check, so without this cap it would flood the
        // report: one lasting fault fills the list in 12 checks, or 60 frames.
        if (faults.size() >= 12) return;
        char at[64];
        std::snprintf(at, sizeof at, " (%s, %.2f s)", engine::SceneManager::ActiveScene().name.c_str(), now_);
        faults.push_back(what + at);
    }
    static std::string Where(const Vector3& p) {
        char text[80];
        std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
        return text;
    }

    void Bear() {
        Object* bear = Object::Find("Player");
        auto* pc = bear ? bear->GetComponent<PlayerController>() : nullptr;
        auto* capsule = bear ? bear->GetComponent<engine::CapsuleCollider>() : nullptr;
        if (!pc || !capsule || !pc->Enabled() || pc->InCar || LaunchPlateform::animateActive) return;
        if (pc->playerState == PlayerController::PlayerState::Swimming ||
            pc->playerState == PlayerController::PlayerState::Underwater)
            return;
        const Vector3 p = bear->GetTransform().Position();
        // The lowest point of the capsule: at height 2 with a centre of 0.5 and a height of 1, the
        // feet are at 2 + 0.5 - 0.5 = 2.
        const float feet = p.y + capsule->center.y - capsule->height * 0.5f;
        // The ray starts near the capsule's top, not at the feet, because ground that the feet
        // have sunk into lies above them and a ray cast down from there would miss it.
        const float top = p.y + capsule->center.y + capsule->height * 0.5f - 0.05f;
        // The ground is what nothing moves: a car or a rising shield under
        // the bear is a thing it stands on, not the level's floor.
        for (const engine::RaycastHit& hit :
             engine::Physics::RaycastAll({p.x, top, p.z}, Vector3::Down(), 30,
                                         static_cast<uint32_t>(pc->groundCheckLayers), engine::QueryTriggers::Ignore)) {
            if (hit.body) continue;
            // Ground at 1.25 over feet at 1.10 is 0.15 deep and a fault; feet at 1.20 pass. In the
            // air the difference is negative and passes too. Only the first hit without a body is
            // judged, so the order of the hits matters.
            if (hit.point.y - feet > kSink)
                Fault("the bear's feet are " + std::to_string(hit.point.y - feet) + " into '" + hit.object->Path() +
                      "' at " + Where(p));
            return;
        }
    }

    // Only objects with a body are judged, so scenery without one may lie at any depth.
    void Fallen(Object* o) {
        if (!o->GetComponent<engine::Body>()) return;
        const Vector3 p = o->GetTransform().Position();
        if (p.y < kFloorOfTheWorld) Fault("'" + o->Path() + "' fell out of the world to " + Where(p));
    }

    // The first of the three components found decides; an object with none of them is no enemy.
    static bool LiveEnemy(Object* o) {
        if (auto* e = o->GetComponent<EnemyManager>()) return !e->dead;
        // The leading :: is needed because inside this class the plain name Enemy means the method
        // below.
        if (auto* e = o->GetComponent<::Enemy>()) return !e->IsDead();
        if (auto* e = o->GetComponent<ReindeerController>()) return !e->IsDead();
        return false;
    }

    void Enemy(Object* o) {
        if (!LiveEnemy(o)) return;
        const Vector3 centre = o->GetTransform().Position() + Vector3{0, 0.7f, 0};
        engine::Collider* found[16];
        // The sphere spans 0.45 to 0.95 above the enemy's position, so the floor under it does not
        // count. Only layer 0 is searched, and at most 16 colliders are looked at; those with a
        // body are passed over.
        const int n = engine::Physics::OverlapSphere(centre, 0.25f, found, 16, 1u << 0, engine::QueryTriggers::Ignore);
        for (int i = 0; i < n; ++i)
            if (!found[i]->AttachedBody())
                Fault("'" + o->Path() + "' stands inside '" + found[i]->GetObject()->Path() + "' at " +
                      Where(o->GetTransform().Position()));
    }

    // The arena is the boss's parent, and its child "Floor" must carry a box collider; without
    // these the boss goes unchecked.
    void Boss(Object* o) {
        if (!o->GetComponent<TurtleBoss>() && !o->GetComponent<GuardianBoss>() && !o->GetComponent<YetiBoss>()) return;
        Object* arena = o->Parent();
        Object* floor = arena ? arena->FindChild("Floor") : nullptr;
        auto* box = floor ? floor->GetComponent<engine::BoxCollider>() : nullptr;
        if (!box) return;
        const Vector3 c = floor->GetTransform().Position(), p = o->GetTransform().Position();
        // Half the box's size is allowed to either side of the floor's position: a floor at x 10
        // with size 40 holds a boss from -10 to 30. Height is not compared here.
        if (std::abs(p.x - c.x) > box->size.x * 0.5f || std::abs(p.z - c.z) > box->size.z * 0.5f)
            Fault("'" + o->Path() + "' is outside its arena at " + Where(p));
    }

    long frame_ = 0;
    // Set before the checks of a frame, since Fault stamps it on each message.
    double now_ = 0;
};

// A null name marks an idle run, whose test name is then built from args[1].
struct Road {
    const char* name;
    std::vector<std::string> args;
};

std::vector<std::string> Play(const Road& road) {
    TempFolder folder;
    std::vector<std::string> args = {"bearworld", "--quiet", "--data", folder.File("data"), "--fresh"};
    args.insert(args.end(), road.args.begin(), road.args.end());
    if (std::find(args.begin(), args.end(), "--demo") == args.end()) {
        // No timeline: the bear waits at the spawn while the level lives.
        std::ofstream(folder.File("none.txt")) << "# nothing\n";
        args.insert(args.end(), {"--input", folder.File("none.txt")});
    }
    // These pointers lead into the strings of args, so args must not change from here until the
    // run ends.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    Invariants watch;
    EXPECT_EQ(bearworld::RunMain(static_cast<int>(argv.size()), argv.data(), [&](double t) { watch.Check(t); }), 0);
    // Both settings are global and would otherwise carry over into the next run, while this run's
    // temporary folder goes away on return.
    engine::Resources::SetContentFolder(BEARWORLD_CONTENT_DIR);
    engine::DataFolder::SetPath("");
    return watch.faults;
}

class Invariant : public ::testing::TestWithParam<Road> {};

TEST_P(Invariant, HoldsThroughout) {
    std::vector<std::string> faults = Play(GetParam());
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << all;
}

// Each level's demo, the whole road, and ten minutes of each level in which
// its enemies roam about.
Road Idle(int level) {
    const std::string n = std::to_string(level);
    // The scene's name must stay second in the list, because the test's name is taken from there.
    return {nullptr, {"--scene", "level_" + n, "--set", "tutorial=2", "--set", "intro_level_" + n + "=1", "--seconds", "600"}};
}

INSTANTIATE_TEST_SUITE_P(Shipped, Invariant,
                         ::testing::Values(Road{"level_1", {"--demo", "level_1"}}, Road{"level_2", {"--demo", "level_2"}},
                                           Road{"level_3", {"--demo", "level_3"}}, Road{"level_4", {"--demo", "level_4"}},
                                           Road{"whole_game", {"--demo", "whole-game"}}, Idle(1), Idle(2), Idle(3),
                                           Idle(4)),
                         [](const auto& info) {
                             // Test names must be unique and free of hyphens, hence "whole_game"
                             // beside the demo's "whole-game". Idle(2) becomes
                             // "level_2_ten_minutes", distinct from the demo's "level_2".
                             return info.param.name ? std::string(info.param.name)
                                                    : info.param.args[1] + "_ten_minutes";
                         });

}  // namespace
