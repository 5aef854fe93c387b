#pragma once
// Scene queries against the physics world: rays, sphere and capsule casts,
// overlaps into a caller's buffer, closest points. Shapes that already
// overlap the start of a cast are never reported, nor are triangle back faces.
#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"

namespace engine {

class Body;
class Collider;
class Object;

enum class QueryTriggers : uint8_t { UseGlobal, Ignore, Collide };

inline constexpr uint32_t kAllLayers = 0xffffffffu;

// A body slower than both of these for two simulated seconds may sleep
// (metres and radians per second).
inline constexpr float kSleepSpeed = 0.1f;
inline constexpr float kSleepTurn = 0.1f;

struct RaycastHit {
    Collider* collider = nullptr;
    Object* object = nullptr;
    Body* body = nullptr;
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    int layer = 0;
};

struct Physics {
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = INFINITY, uint32_t layerMask = kAllLayers,
                        QueryTriggers triggers = QueryTriggers::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = INFINITY,
                        uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
    // Sorted by distance.
    static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                              float maxDistance = INFINITY, uint32_t layerMask = kAllLayers,
                                              QueryTriggers triggers = QueryTriggers::UseGlobal);
    // The same into a list the caller keeps from cast to cast: once it has
    // grown, a cast allocates nothing.
    static void RaycastAll(const Vector3& origin, const Vector3& direction, std::vector<RaycastHit>& hits,
                           float maxDistance = INFINITY, uint32_t layerMask = kAllLayers,
                           QueryTriggers triggers = QueryTriggers::UseGlobal);
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                           float maxDistance = INFINITY, uint32_t layerMask = kAllLayers,
                           QueryTriggers triggers = QueryTriggers::UseGlobal);
    static std::vector<RaycastHit> SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                                 float maxDistance = INFINITY, uint32_t layerMask = kAllLayers,
                                                 QueryTriggers triggers = QueryTriggers::UseGlobal);
    static void SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                              std::vector<RaycastHit>& hits, float maxDistance = INFINITY,
                              uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
    // A capsule between the centres of its two end spheres.
    static bool CapsuleCast(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                            RaycastHit& hit, float maxDistance = INFINITY, uint32_t layerMask = kAllLayers,
                            QueryTriggers triggers = QueryTriggers::UseGlobal);

    // Colliders touching the shape, at most `capacity` of them, written to
    // `buffer`; answers the count written. Allocates nothing.
    static int OverlapSphere(const Vector3& center, float radius, Collider** buffer, int capacity,
                             uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
    static int OverlapCapsule(const Vector3& point1, const Vector3& point2, float radius, Collider** buffer,
                              int capacity, uint32_t layerMask = kAllLayers,
                              QueryTriggers triggers = QueryTriggers::UseGlobal);
    static bool CheckSphere(const Vector3& center, float radius, uint32_t layerMask = kAllLayers,
                            QueryTriggers triggers = QueryTriggers::UseGlobal);

    static Vector3 ClosestPoint(const Vector3& point, const Collider& collider);
};

}  // namespace engine
