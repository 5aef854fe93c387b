/*
 * Turns box, sphere, capsule and mesh fields into library collision shapes, and answers bounds,
 * closest-point and containment queries against them. MakeShape takes the object's scale and,
 * optionally, an existing shape to make again in place; it checks the values first and returns
 * null when they are unusable. ShapeKey hashes the unscaled fields, so an edit shows as a
 * different key. Enabling and disabling hand the collider to PhysicsImpl, and the queries go
 * through it too, building a missing shape on demand, so without an active world they return a
 * neutral answer.
 */
#include "engine/physics/Collider.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/log/Log.h"
#include "physics/PhysicsImpl.h"
#include "physics/PhysicsShapes.h"

namespace engine {

namespace {

// Hashes the float's bits, not its value, so 0.0 and -0.0 give different keys. Each step
// multiplies what came before, so the order of the fields counts.
uint64_t Mix(uint64_t h, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    h ^= bits;
    return h * 1099511628211ull;
}
uint64_t Mix(uint64_t h, const Vector3& v) { return Mix(Mix(Mix(h, v.x), v.y), v.z); }
constexpr uint64_t kSeed = 1469598103934665603ull;

Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float MaxOf(float a, float b) { return a > b ? a : b; }

// Takes the size after scaling: 10 at a scale of 20000 is refused, though 10 alone would pass.
// Zero passes, so a flat box is allowed; NaN and infinity do not.
bool CheckDimension(const Collider* c, const char* what, float value) {
    if (std::isfinite(value) && value >= 0 && value <= kMaxCoordinate) return true;
    Log::Error(std::string(c->TypeName()) + " on '" + c->GetObject()->Path() + "': " + what +
               " must be from 0 to 100000; left out of the world");
    return false;
}

bool CheckCenter(const Collider* c, const Vector3& center) {
    if (center.IsFinite() && std::fabs(center.x) <= kMaxCoordinate && std::fabs(center.y) <= kMaxCoordinate &&
        std::fabs(center.z) <= kMaxCoordinate)
        return true;
    Log::Error(std::string(c->TypeName()) + " on '" + c->GetObject()->Path() +
               "': center is not a finite coordinate; left out of the world");
    return false;
}

// A shape of type S, new or made again where `into` is: the objects of the
// library that point at it go on pointing at a sound shape.
template <class S, class... Args>
S* Build(btCollisionShape* into, Args... args) {
    // The new shape takes the old one's address but none of its settings: all go back to the
    // constructor's defaults, which is why the box sets its margin after this call. Arguments come
    // by value, so none can refer into the shape being destroyed.
    if (!into) return new S(args...);
    static_cast<S*>(into)->~S();
    return new (into) S(args...);
}

}  // namespace

// ---- the base --------------------------------------------------------------

Collider::~Collider() { ReleaseShape(); }

// Notes where the shape's fields lie inside the object, as an offset and a length, so that they
// can be compared as raw bytes. Four floats (a center and a radius) make 16 bytes, six (a center
// and a size) make 24. With another length nothing is noted.
void Collider::ShapeFieldsSpan(const void* from, const void* to) {
    auto* self = reinterpret_cast<const unsigned char*>(this);
    auto* a = static_cast<const unsigned char*>(from);
    auto* b = static_cast<const unsigned char*>(to);
    // The look compares 16 or 24 bytes, as sizes known to the compiler.
    if (a < self || !(b - a == 16 || b - a == 24)) return;
    shapeFieldsAt_ = static_cast<uint16_t>(a - self);
    shapeFieldsBytes_ = static_cast<uint8_t>(b - a);
}

void Collider::ReleaseShape() {
    // The collider leaves the world before its shape is deleted, since the world's collision
    // object points at the shape. The pointer is nulled because ~Collider calls this again after
    // ~MeshCollider has.
    if (registered_)
        if (PhysicsImpl* p = ActivePhysics()) p->RemoveCollider(this);
    delete shape_;
    shape_ = nullptr;
}

void Collider::Fields(FieldVisitor& v) { v.Field("isTrigger", isTrigger); }

void Collider::SetTrigger(bool trigger) { isTrigger = trigger; }

void Collider::OnEnable() {
    RegisterPhysicsSceneSection();
    EnsurePhysics().AddCollider(this);
}

void Collider::OnDisable() {
    if (PhysicsImpl* p = ActivePhysics()) p->RemoveCollider(this);
}

Bounds Collider::WorldBounds() const {
    PhysicsImpl* p = ActivePhysics();
    if (!p) return {};
    // The shape is made on demand, so even a const query may build it.
    auto* self = const_cast<Collider*>(this);
    if (!shape_ && !p->EnsureShape(self)) return {};
    btVector3 lo, hi;
    shape_->getAabb(p->ColliderWorld(this), lo, hi);
    return Bounds::FromMinMax(FromBt(lo), FromBt(hi));
}

// Works in the shape's own space and brings the result back. A point inside comes back unchanged,
// not moved to the surface; so does one asked about without a world or a usable shape, so getting
// the input back does not prove it was inside.
Vector3 Collider::ClosestPoint(const Vector3& point) const {
    PhysicsImpl* p = ActivePhysics();
    if (!p) return point;
    auto* self = const_cast<Collider*>(this);
    if (!shape_ && !p->EnsureShape(self)) return point;
    btTransform t = p->ColliderWorld(this);
    bool inside = false;
    btVector3 local = t.invXform(ToBt(point));
    btVector3 closest = ShapeClosestPoint(shape_, local, inside);
    if (inside) return point;
    return FromBt(t * closest);
}

bool Collider::Contains(const Vector3& point) const {
    // A triangle mesh is a surface with no inside to test against.
    if (Kind() == ColliderKind::Mesh) return false;
    PhysicsImpl* p = ActivePhysics();
    if (!p) return false;
    auto* self = const_cast<Collider*>(this);
    if (!shape_ && !p->EnsureShape(self)) return false;
    bool inside = false;
    ShapeClosestPoint(shape_, p->ColliderWorld(this).invXform(ToBt(point)), inside);
    return inside;
}

// ---- box -------------------------------------------------------------------

void BoxCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    v.Field("center", center);
    v.Field("size", size);
}

btCollisionShape* BoxCollider::MakeShape(const Vector3& scale, btCollisionShape* into) {
    // Abs keeps the extents positive on a mirrored object: a scale of -2 counts as 2. The center
    // is only checked here; it does not go into the shape.
    Vector3 s = Vector3::Scale(size, Abs(scale));
    if (!CheckCenter(this, center) || !CheckDimension(this, "size.x", s.x) || !CheckDimension(this, "size.y", s.y) ||
        !CheckDimension(this, "size.z", s.z))
        return nullptr;
    auto* box = Build<btBoxShape>(into, ToBt(s * 0.5f));
    // A box 0.1 thick has a minHalf of 0.05 and gets a margin of 0.025; a unit cube has 0.5 and
    // gets the full 0.04.
    float minHalf = std::min({s.x, s.y, s.z}) * 0.5f;
    // The library keeps the margin inside the box; a thin box needs a thin one.
    box->setMargin(std::min(0.04f, minHalf * 0.5f));
    return box;
}

// The scale is not in the key, so a change of scale has to be noticed separately.
uint64_t BoxCollider::ShapeKey() const { return Mix(Mix(kSeed, center), size); }
float BoxCollider::Volume(const Vector3& scale) const {
    Vector3 s = Vector3::Scale(size, Abs(scale));
    return s.x * s.y * s.z;
}

// ---- sphere ----------------------------------------------------------------

void SphereCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    v.Field("center", center);
    v.Field("radius", radius, {0, kMaxCoordinate});
}

btCollisionShape* SphereCollider::MakeShape(const Vector3& scale, btCollisionShape* into) {
    Vector3 a = Abs(scale);
    // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, -3, 2) gives 1.5.
    // Volume must use the same rule.
    float r = radius * MaxOf(a.x, MaxOf(a.y, a.z));
    if (!CheckCenter(this, center) || !CheckDimension(this, "radius", r)) return nullptr;
    return Build<btSphereShape>(into, r);
}

uint64_t SphereCollider::ShapeKey() const { return Mix(Mix(kSeed, center), radius); }
float SphereCollider::Volume(const Vector3& scale) const {
    Vector3 a = Abs(scale);
    float r = radius * MaxOf(a.x, MaxOf(a.y, a.z));
    return 4.18879f * r * r * r;
}

// ---- capsule ---------------------------------------------------------------

void CapsuleCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    v.Field("center", center);
    v.Field("radius", radius, {0, kMaxCoordinate});
    v.Field("height", height, {0, kMaxCoordinate});
    v.Field("direction", direction, {0, 2});
}

namespace {
// The height runs from tip to tip, so both caps come off it. With radius 0.5, height 2, direction
// 1 and scale (1, 3, 2), r is 1, the scaled height 6 and the cylinder 4. A height below two radii
// leaves a cylinder of 0, which is a sphere.
void CapsuleDims(const CapsuleCollider& c, const Vector3& scale, float& r, float& cylinder) {
    Vector3 a = Abs(scale);
    // An unknown direction means y, as in the default case of MakeShape's switch; the two must
    // agree.
    int axis = c.direction < 0 || c.direction > 2 ? 1 : c.direction;
    float radial = axis == 0 ? MaxOf(a.y, a.z) : axis == 1 ? MaxOf(a.x, a.z) : MaxOf(a.x, a.y);
    r = c.radius * radial;
    float h = c.height * a[axis];
    cylinder = h - 2 * r;
    if (cylinder < 0) cylinder = 0;
}
}  // namespace

btCollisionShape* CapsuleCollider::MakeShape(const Vector3& scale, btCollisionShape* into) {
    float r, cyl;
    CapsuleDims(*this, scale, r, cyl);
    // A NaN height slips past the clamp in CapsuleDims, as it is not below 0, and is caught here.
    if (!CheckCenter(this, center) || !CheckDimension(this, "radius", r) || !CheckDimension(this, "height", cyl))
        return nullptr;
    switch (direction) {
        case 0: return Build<btCapsuleShapeX>(into, r, cyl);
        case 2: return Build<btCapsuleShapeZ>(into, r, cyl);
        default: return Build<btCapsuleShape>(into, r, cyl);
    }
}

uint64_t CapsuleCollider::ShapeKey() const {
    return Mix(Mix(Mix(Mix(kSeed, center), radius), height), static_cast<float>(direction));
}

float CapsuleCollider::Volume(const Vector3& scale) const {
    float r, cyl;
    CapsuleDims(*this, scale, r, cyl);
    return 3.14159265f * r * r * cyl + 4.18879f * r * r * r;
}

// ---- mesh ------------------------------------------------------------------

MeshCollider::~MeshCollider() {
    // The scaled shape refers to the shared mesh.
    ReleaseShape();
    ReleaseMesh(mesh_);
}

void MeshCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    v.Field("vertices", vertices.Edit());
    v.Field("triangles", triangles.Edit());
}

bool MeshCollider::Validate(bool log) const {
    auto fail = [&](const std::string& why) {
        if (log) Log::Error("MeshCollider on '" + (GetObject() ? GetObject()->Path() : std::string("?")) + "': " + why +
                            "; left out of the world");
        return false;
    };
    // Empty vertices need no check of their own: there is at least one index by then, and it fails
    // against a size of 0.
    if (triangles.empty() || triangles.size() % 3 != 0) return fail("triangles must be a non-empty multiple of 3");
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vector3& p = vertices[i];
        if (!p.IsFinite() || std::fabs(p.x) > kMaxCoordinate || std::fabs(p.y) > kMaxCoordinate ||
            std::fabs(p.z) > kMaxCoordinate)
            return fail("vertex " + std::to_string(i) + " is not a finite coordinate within 100000");
    }
    for (size_t i = 0; i < triangles.size(); ++i)
        if (triangles[i] < 0 || triangles[i] >= static_cast<int>(vertices.size()))
            return fail("triangle index " + std::to_string(i) + " is out of range");
    return true;
}

// The lists' contents, worked out again only after a write to them.
uint64_t MeshCollider::ShapeKey() const {
    if (keyed_.Now(*this)) return key_;
    uint64_t h = kSeed;
    h = Mix(h, static_cast<float>(vertices.size()));
    h = Mix(h, static_cast<float>(triangles.size()));
    for (const Vector3& v : vertices) h = Mix(h, v);
    // Indices are mixed in as integers: as floats, neighbouring values above 16777216 would become
    // equal.
    for (int t : triangles) h = (h ^ static_cast<uint32_t>(t)) * 1099511628211ull;
    key_ = h;
    keyed_.Take(*this);
    return h;
}

// Looked at before every step: the lists untouched since they were last
// found to be those of the built mesh are so still, and only after a write
// are they compared with it.
bool MeshCollider::ShapeFieldsAsBuilt() const {
    if (!mesh_) return false;
    if (asBuilt_.Now(*this)) return true;
    // A mismatch is not noted, so the lists are compared again at each call until the mesh is
    // rebuilt. A write that left the same values ends in true and costs no rebuild.
    if (!mesh_->Holds(vertices, triangles)) return false;
    asBuilt_.Take(*this);
    return true;
}

btCollisionShape* MeshCollider::MakeShape(const Vector3& scale, btCollisionShape* into) {
    // The lists are not looked at on this path, so the caller may pass a shape only while they
    // still match the built mesh; otherwise the old triangles would stay.
    if (into) {
        // The scaled mesh takes a new scale as it is.
        into->setLocalScaling(ToBt(scale));
        return into;
    }
    if (!mesh_ || !mesh_->Holds(vertices, triangles)) {
        // The old scaled shape (if any) was deleted by the caller.
        ReleaseMesh(mesh_);
        // Nulled before validation, so that a failure leaves no released mesh for the destructor
        // to release again.
        mesh_ = nullptr;
        if (!Validate(true)) return nullptr;
        mesh_ = AcquireMesh(vertices, triangles, ShapeKey());
    }
    // The lists match mesh_ here, whether it was just acquired or already held them, so the next
    // ShapeFieldsAsBuilt can answer without comparing.
    asBuilt_.Take(*this);
    return new btScaledBvhTriangleMeshShape(&mesh_->shape, ToBt(scale));
}

}  // namespace engine
