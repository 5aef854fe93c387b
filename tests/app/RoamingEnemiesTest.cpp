// The enemies that walk the navigation mesh, watched frame by frame along
// each level's shipped demo: none walks in place where it roams, and the
// dark rabbit that roams by the tree house runs at the bear coming by.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Scripts/DarkRabbit.h"
#include "Scripts/NavMeshEnemy.h"
#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/time/Time.h"
#include "tests/app/RunGame.h"

using engine::Object;
using engine::Vector3;
using State = EnemyManager::EnemyState;

namespace {

float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

std::string At(const Vector3& p) {
    std::ostringstream s;
    s << "(" << p.x << ", " << p.y << ", " << p.z << ")";
    return s.str();
}

// Plays the level's demo, calling `see` before each frame with every living
// navigation-mesh enemy of the level, its spawn point naming it.
void PlayDemo(int level, const std::function<void(NavMeshEnemy&, const std::string&)>& see) {
    RunResult run = RunGame({"--scene", "level_" + std::to_string(level), "--set", "tutorial=2"}, LevelDemo(level), {},
                            [&](double) {
                                engine::detail::ForEachObject([&](Object* o) {
                                    if (o->IsDestroyed()) return;
                                    if (auto* e = o->GetComponent<NavMeshEnemy>(); e && e->Enabled())
                                        see(*e, o->Name() + " from " + At(e->startPosition));
                                });
                            });
    EXPECT_EQ(run.status, 0);
}

class RoamingEnemies : public ::testing::TestWithParam<int> {};

// A roaming enemy walks where it is going: three seconds on end walking in
// its roaming step within a unit of one spot is walking in place (at a wall
// before a roam point it cannot reach, it would go on for the whole level,
// blind to the bear all the while).
TEST_P(RoamingEnemies, NoneWalksInPlaceWhereItRoams) {
    struct Stretch {
        Vector3 from;
        float since = 0;
    };
    std::map<const NavMeshEnemy*, Stretch> stretches;
    std::map<std::string, std::string> stuck;
    PlayDemo(GetParam(), [&](NavMeshEnemy& e, const std::string& name) {
        const float now = engine::Time::Now();
        const Vector3 at = e.GetTransform().Position();
        auto [s, first] = stretches.try_emplace(&e, Stretch{at, now});
        const bool walking = e.currentState == State::Roaming && e.anim && e.anim->GetBool("walk");
        if (first || !walking || Flat(at, s->second.from) > 1.0f) {
            s->second = {at, now};
            return;
        }
        if (now - s->second.since > 3.0f && !stuck.count(name))
            stuck[name] = "from " + std::to_string(s->second.since) + " s at " + At(at);
    });
    for (const auto& [name, where] : stuck) ADD_FAILURE() << name << " walks in place " << where;
}

INSTANTIATE_TEST_SUITE_P(Shipped, RoamingEnemies, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// Level 1's demo takes the bear past the tree house, on the ground by the
// rabbit that roams before it, on its way up to the key on top: in the two
// seconds after the bear comes within its range, the rabbit runs at it.
TEST(RoamingEnemies, TheRabbitByTheTreeHouseRunsAtTheBearComingBy) {
    const Vector3 spawn{56, 0.2f, 108};
    float seenAt = -1, toward = 0;
    Vector3 last;
    PlayDemo(1, [&](NavMeshEnemy& e, const std::string&) {
        if (!dynamic_cast<DarkRabbit*>(&e) || Flat(e.startPosition, spawn) > 0.01f) return;
        Object* bear = Object::Find("Player");
        if (!bear) return;
        const Vector3 at = e.GetTransform().Position(), b = bear->GetTransform().Position();
        const float now = engine::Time::Now();
        if (seenAt < 0 && (at - b).SqrMagnitude() < e.range && b.y < 1) seenAt = now;
        // Each step's part along the way to the bear.
        if (seenAt >= 0 && now - seenAt <= 2.0f && Flat(at, b) > 0) {
            Vector3 step = at - last, way = b - at;
            toward += (step.x * way.x + step.z * way.z) / Flat(at, b);
        }
        last = at;
    });
    ASSERT_GE(seenAt, 0) << "the bear never came by on the ground";
    EXPECT_GT(toward, 3.0f) << "the rabbit stood by as the bear came by at " << seenAt << " s";
}

}  // namespace
