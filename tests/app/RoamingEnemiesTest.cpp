// The enemies that walk the navigation mesh, watched frame by frame along
// each level's shipped demo: none walks in place or crawls where it roams,
// and the dark rabbit that roams by the tree house runs at the bear coming
// by.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Scripts/DarkRabbit.h"
#include "Scripts/NavMeshEnemy.h"
#include "Scripts/ReindeerController.h"
#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/nav/NavAgent.h"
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

// What a player sees of an enemy that roams on the navigation mesh, the
// reindeer's kind too: where it stands, whether it walks to a roam point
// (its walk shown), and the speed its agent walks at.
struct Roamer {
    const Object* object;
    std::string name;
    Vector3 at;
    bool walking;
    float speed;
};

void PlayRoamers(int level, const std::function<void(const Roamer&)>& see) {
    // A reindeer is named by where it was first seen (its roam target moves on).
    std::map<const Object*, Vector3> spawns;
    RunResult run = RunGame({"--scene", "level_" + std::to_string(level), "--set", "tutorial=2"}, LevelDemo(level), {},
                            [&](double) {
                                engine::detail::ForEachObject([&](Object* o) {
                                    if (o->IsDestroyed()) return;
                                    auto* agent = o->GetComponent<engine::NavAgent>();
                                    if (!agent) return;
                                    if (auto* e = o->GetComponent<NavMeshEnemy>(); e && e->Enabled())
                                        see({o, o->Name() + " from " + At(e->startPosition), o->GetTransform().Position(),
                                             e->currentState == State::Roaming && e->anim && e->anim->GetBool("walk"),
                                             agent->Speed()});
                                    if (auto* r = o->GetComponent<ReindeerController>(); r && r->Enabled())
                                        see({o, o->Name() + " from " + At(spawns.try_emplace(o, o->GetTransform().Position()).first->second),
                                             o->GetTransform().Position(),
                                             r->State() == ReindeerController::DeerState::Roaming && r->animator &&
                                                 r->animator->GetBool("walk"),
                                             agent->Speed()});
                                });
                            });
    EXPECT_EQ(run.status, 0);
}

class RoamingEnemies : public ::testing::TestWithParam<int> {};

// A roaming enemy walks to its roam point at its speed and stops there: it
// never crawls up to the point with its walk shown. A walk that ends after
// a third of a second on end below half its speed ended in a crawl; the
// crowd's easing off over the last unit before the point made one of every
// roam. (Passing close by a wall or another enemy may slow a walk on its
// way for a moment; it walks on at its speed after.)
TEST_P(RoamingEnemies, EachWalksToItsRoamPointAtItsSpeedAndStops) {
    struct Walk {
        Vector3 last;
        float lastTime = 0;
        bool walking = false;
        float slowSince = -1;  // -1 while up to speed
    };
    std::map<const Object*, Walk> walks;
    std::map<std::string, std::string> crawled;
    PlayRoamers(GetParam(), [&](const Roamer& r) {
        const float now = engine::Time::Now();
        auto [found, first] = walks.try_emplace(r.object, Walk{r.at, now});
        Walk& w = found->second;
        const float dt = now - w.lastTime;
        // Time stands still behind an ad break.
        if (!first && dt <= 0) return;
        const float pace = Flat(r.at, w.last) / dt;
        w.last = r.at;
        w.lastTime = now;
        if (w.walking && !r.walking && w.slowSince >= 0 && now - w.slowSince > 1.0f / 3 && !crawled.count(r.name))
            crawled[r.name] = "for " + std::to_string(now - w.slowSince) + " s up to " + At(r.at) + " at " +
                              std::to_string(now) + " s";
        if (!r.walking || pace >= 0.5f * r.speed)
            w.slowSince = -1;
        else if (w.slowSince < 0)
            w.slowSince = now;
        w.walking = r.walking;
    });
    for (const auto& [name, how] : crawled) ADD_FAILURE() << name << " crawls " << how;
}

INSTANTIATE_TEST_SUITE_P(Shipped, RoamingEnemies, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// Level 1's demo takes the bear past the tree house, on the ground by the
// rabbit that roams before it, on its way up to the key on top: from the
// bear coming within its range until the bear strikes it down (or two
// seconds pass), the rabbit runs at the bear, at half its speed or more.
TEST(RoamingEnemies, TheRabbitByTheTreeHouseRunsAtTheBearComingBy) {
    const Vector3 spawn{56, 0.2f, 108};
    float seenAt = -1, toward = 0, until = -1, speed = 0;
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
            until = now;
            speed = e.speed;
        }
        last = at;
    });
    ASSERT_GE(seenAt, 0) << "the bear never came by on the ground";
    ASSERT_GT(until, seenAt + 0.3f) << "struck down as it saw the bear";
    EXPECT_GT(toward / (until - seenAt), 0.5f * speed) << "the rabbit stood by as the bear came by at " << seenAt << " s";
}

}  // namespace
