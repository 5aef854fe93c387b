// Things that stand on the level's ground, props and enemies, are drawn
// standing on it, neither over it nor into it. Seen side on from a few
// metres, the lowest pixel one changes lies on the row of the ground under
// it; seen from just under the ground's top, where the ground hides all that
// stands above it, nothing of it shows below that row.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "DrawnShippedScene.h"
#include "engine/core/Object.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"

using engine::Vector3;

namespace {

bool Within(const engine::Object* o, const engine::Object* root) {
    for (; o; o = o->Parent())
        if (o == root) return true;
    return false;
}

// The first solid thing under `from` that is not part of `self`.
const engine::RaycastHit* GroundUnder(const Vector3& from, const engine::Object* self,
                                      std::vector<engine::RaycastHit>& hits) {
    hits = engine::Physics::RaycastAll(from, Vector3(0, -1, 0), 20, engine::kAllLayers,
                                       engine::QueryTriggers::Ignore);
    for (const engine::RaycastHit& h : hits)
        if (!Within(h.object, self)) return &h;
    return nullptr;
}

// The pixels the object changes, and the lowest row among them (-1 for none).
int Changed(DrawnShippedScene& s, engine::Object* o, int& lowestRow) {
    const DrawnShippedScene::WithAndWithout frames = s.DrawnWithAndWithout(o);
    int changed = 0;
    lowestRow = -1;
    for (size_t i = 0; i < frames.with.size() / 4; ++i)
        if (frames.Differs(i)) {
            ++changed;
            lowestRow = static_cast<int>(i) / s.width;
        }
    return changed;
}

struct Prop {
    int level;
    const char* name;
    // Its lowest point lies under its middle, where the side-on look finds
    // the ground's row (a car's wheels lie ahead of and behind it).
    bool lowestInTheMiddle = true;
    // How far above the ground it stands (on a floor of its own).
    float floor = 0;
    // Of several of that name, the one standing nearest here (or the first).
    std::optional<Vector3> near{};
};

engine::Object* Named(const Prop& prop) {
    if (!prop.near) return engine::Object::Find(prop.name);
    engine::Object* best = nullptr;
    for (engine::MeshHolder* holder : engine::Object::FindAll<engine::MeshHolder>())
        for (engine::Object* o = holder->GetObject(); o; o = o->Parent())
            if (o->Name() == prop.name &&
                (!best || (o->GetTransform().Position() - *prop.near).SqrMagnitude() <
                              (best->GetTransform().Position() - *prop.near).SqrMagnitude()))
                best = o;
    return best;
}

}  // namespace

TEST(StandingProps, StandOnTheGroundUnderThem) {
    const Prop props[] = {
        {1, "Sign"},
        {2, "Sign"},
        {3, "Sign"},
        {4, "Sign"},
        // Its box is solid: drawn smaller than it, the pot hung over the sand.
        {2, "Big Pot"},
        // The walkers stand on the navigation's surface, a cell above the
        // ground it was built from, and the stomp enemy a little over its own.
        {1, "DarkRabbit"},
        {2, "EvilFennec"},
        {2, "SandBearMonster"},
        {3, "EvilPenguin"},
        {3, "Reindeer"},
        {4, "EvilTurtle"},
        // By a dune's ramp, where the navigation's surface rises a tenth
        // higher over the flat sand.
        {4, "EvilTurtle", true, 0, Vector3(48, 0, 90)},
        {1, "StompEnemy"},
        // Its wheels reached a fifth of a metre into the sand.
        {4, "Buggy", false},
        // On its cage's floor, not over it.
        {1, "Bear Cage 3/Bear", true, 0.1f},
        {3, "Bear Cage 5/Bear", true, 0.1f},
    };
    for (const Prop& prop : props) {
        SCOPED_TRACE(std::string("level ") + std::to_string(prop.level) + " " + prop.name);
        DrawnShippedScene s(DrawnShippedScene::Shown{prop.level}, 480, 360);
        ASSERT_TRUE(s.Ready()) << s.error;
        engine::Object* o = Named(prop);
        ASSERT_NE(o, nullptr);
        std::vector<engine::RaycastHit> hits;
        const engine::RaycastHit* ground = GroundUnder(o->GetTransform().Position(), o, hits);
        ASSERT_NE(ground, nullptr);
        const Vector3 base = ground->point;
        const engine::Object* floor = ground->object;
        // Six metres off on a side where the same ground goes on, so that
        // from under its top it hides all above it.
        Vector3 away;
        bool found = false;
        for (const Vector3& side : {Vector3(0, 0, -6), Vector3(6, 0, 0), Vector3(0, 0, 6), Vector3(-6, 0, 0)}) {
            const engine::RaycastHit* there = GroundUnder(base + side + Vector3(0, 1, 0), o, hits);
            if (there && there->object == floor && std::fabs(there->point.y - base.y) < 1e-3f) {
                away = side;
                found = true;
                break;
            }
        }
        ASSERT_TRUE(found) << "the ground goes on round it";
        int lowest = -1;
        const Vector3 eye(0, 0.5f, 0);
        engine::Camera* camera = s.Aim(base + away + eye, base + eye);
        ASSERT_NE(camera, nullptr);
        ASSERT_GT(Changed(s, o, lowest), 200) << "it is in view";
        if (prop.lowestInTheMiddle) {
            EXPECT_NEAR(lowest, DrawnShippedScene::PixelOf(*camera, base + Vector3(0, prop.floor, 0), s.height).second,
                        3.0f)
                << "over the ground";
        }
        const Vector3 under(0, -0.1f, 0);
        s.Aim(base + away + under, base + under);
        Changed(s, o, lowest);
        // Where it meets the ground's top a line of pixels may go either way.
        EXPECT_LE(lowest, DrawnShippedScene::PixelOf(*camera, base, s.height).second + 2) << "into the ground";
    }
}
