#pragma once
// What every enemy shares: the death (sound, switched-off volumes, fall, the
// effect left behind), the ground ray and designer bytes.
#include <cstdint>

namespace engine {
class Body;
class NavAgent;
class Object;
class FieldVisitor;
class Transform;
struct Vector3;
struct TemplateRef;
}  // namespace engine

class EnemyShared {
public:
    // Death sound at the enemy's position; every collider of the enemy and
    // its children off, its own collider back on but never touching the
    // bear's; the body sent down at 20 units per second.
    static void Begin(engine::Object* enemy, engine::Object* player, engine::Body* body,
                      const engine::TemplateRef& deathSound);
    // The effect copy at the enemy's position, then the enemy's removal.
    static void Remove(engine::Object* enemy, const engine::TemplateRef& deathFX);
    // A designer byte read through an int field.
    static void ByteField(engine::FieldVisitor& v, const char* name, uint8_t& value);
    // Whether a ray straight down from `enemy` hits solid ground in `layers`.
    static bool GroundBelow(engine::Object* enemy, float distance, int layers);
    // The bear while it can still be hurt; none once its game is over, so
    // that no enemy chases, strikes or shoves a bear that lies defeated
    // behind the game-over panel.
    static engine::Object* Prey(engine::Object* player);
    // The agent has come to the end of its walk to a roam point (or has no
    // agent to walk with). The crowd eases an agent off over the last two of
    // its radii before the end of its path, in proportion to what is left:
    // one that waited for its stopping distance crept the last unit at a
    // fraction of its speed. Within that reach the walk is over, and the
    // agent brakes from its full speed at its own acceleration.
    static bool AtRoamPoint(const engine::NavAgent* agent);
    // A uniformly random point inside the unit circle (x, y).
    static void InsideUnitCircle(float& x, float& y);
    // Turns `t` about the vertical toward facing along `heading` (its height
    // dropped) by at most 360 degrees a second of this frame; a heading
    // shorter than a tenth leaves the facing as it is.
    static void TurnAlong(engine::Transform& t, engine::Vector3 heading);
};
