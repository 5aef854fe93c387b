#pragma once
// Colliders: the shapes of the physics world. A collider on an object with a
// Body (or under one, with no nearer Body) is part of that body; one with no
// body anywhere above it is static. Triggers report overlaps and push nothing.
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/math/Bounds.h"

class btCollisionShape;
class btCollisionObject;

namespace engine {

class Body;
struct PhysicsImpl;
struct PhysicsEntry;
struct SharedMesh;

enum class ColliderKind : uint8_t { Box, Sphere, Capsule, Mesh };

// One point of a contact, seen from the side that receives the callback:
// the normal points away from the other collider, towards this one.
struct ContactPoint {
    Vector3 point;
    Vector3 normal;
    float separation = 0;  // negative while penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// A collision as one participant sees it. Pointers are valid during the
// callback only.
struct Collision {
    static constexpr int kMaxContacts = 8;
    Collider* collider = nullptr;  // the other collider
    Body* body = nullptr;          // the other collider's body, if any
    Object* object = nullptr;      // the other collider's object
    // The other side's velocity minus this side's at the first contact,
    // taken before the step resolved the contact (impact speed).
    Vector3 relativeVelocity;
    ContactPoint contacts[kMaxContacts];
    int contactCount = 0;

    int ContactCount() const { return contactCount; }
    const ContactPoint& Contact(int i) const { return contacts[i]; }
};

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger = false;

private:
    // Beside isTrigger, on the line it starts: what the look before every
    // step reads of every collider besides the kinds' own shape fields (at
    // the end of the kinds), which it compares with these bytes.
    bool builtTrigger_ = false;
    bool shapeFailed_ = false;
    // The shape fields' bytes when the key was last found unchanged.
    uint16_t shapeFieldsAt_ = 0;    // from `this`
    uint8_t shapeFieldsBytes_ = 0;  // 16 or 24; 0: the key alone tells
    bool shapeFieldsNoted_ = false;
    unsigned char shapeFields_[24] = {};

public:
    virtual ColliderKind Kind() const = 0;
    void SetTrigger(bool trigger);

    // The body this collider moves with (nullptr: static).
    Body* AttachedBody() const { return body_; }
    // Registered with the physics world (enabled and active).
    bool InWorld() const { return registered_; }

    // World-space axis-aligned bounds (empty when out of the world and
    // without a valid shape).
    Bounds WorldBounds() const;
    // The nearest point of the collider to `point`; the point itself when it
    // is inside. Triangle meshes answer the nearest point on their surface.
    Vector3 ClosestPoint(const Vector3& point) const;
    bool Contains(const Vector3& point) const;
    // The library's shape at the current scale (nullptr until built).
    btCollisionShape* LibraryShape() const { return shape_; }

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    // A shape at the object's lossy scale, in the collider's own frame (the
    // object's rotation, origin at the collider centre); nullptr when the
    // data is invalid.
    // With `into` (a shape this collider made before, of the same key), the
    // shape is made again in that same place; the collision object holding it
    // keeps it. Null when the numbers are refused (`into` is then untouched).
    virtual btCollisionShape* MakeShape(const Vector3& scale, btCollisionShape* into = nullptr) = 0;
    // Local offset of the shape from the object origin (unscaled).
    virtual Vector3 LocalCenter() const = 0;
    // A compact snapshot of the designer fields; a change rebuilds the shape.
    virtual uint64_t ShapeKey() const = 0;
    // True when the fields are surely those the last shape was made of: a
    // cheaper answer than the key for kinds whose fields do not lie together
    // (false: ask the key).
    virtual bool ShapeFieldsAsBuilt() const { return false; }
    // Volume at unit scale, for the automatic centre of mass.
    virtual float Volume(const Vector3& scale) const = 0;
    // Leaves the world and drops the shape (derived destructors whose data
    // the shape refers to).
    void ReleaseShape();
    // The designer fields the shape is made of, when they lie together in the
    // collider, from `from` up to `to`: the look before every step compares
    // their bytes with the ones the shape was made of, and works the key out
    // only when they differ.
    void ShapeFieldsSpan(const void* from, const void* to);

private:
    friend struct PhysicsImpl;
    friend class PhysicsWorld;

    Body* body_ = nullptr;
    PhysicsEntry* own_ = nullptr;  // a collision object of its own (static or trigger)
    btCollisionShape* shape_ = nullptr;
    uint64_t builtKey_ = 0;
    Vector3 builtScale_{1, 1, 1};
    uint32_t serial_ = 0;
    // Rises with each registration: a body's parts go in registration order.
    uint64_t order_ = 0;
    // Where it stands in the world's list of colliders.
    size_t slot_ = 0;
    int childIndex_ = -1;  // index in the body's compound
    int ignoreCount_ = 0;
    bool registered_ = false;
    bool rescaleQueued_ = false;  // on the world's list of rescaled colliders
    Vector3 lastPos_;
    Quaternion lastRot_;
    // With an object of its own: queues it for placing when its transform
    // (or one above it) changes.
    PoseWatch poseWatch_;
};

class BoxCollider : public Collider {
public:
    BoxCollider() { ShapeFieldsSpan(&center, &size + 1); }
    Vector3 center;
    Vector3 size{1, 1, 1};
    ColliderKind Kind() const override { return ColliderKind::Box; }
    void Fields(FieldVisitor& v) override;

protected:
    btCollisionShape* MakeShape(const Vector3& scale, btCollisionShape* into) override;
    Vector3 LocalCenter() const override { return center; }
    uint64_t ShapeKey() const override;
    float Volume(const Vector3& scale) const override;
};

class SphereCollider : public Collider {
public:
    SphereCollider() { ShapeFieldsSpan(&center, &radius + 1); }
    Vector3 center;
    float radius = 0.5f;
    ColliderKind Kind() const override { return ColliderKind::Sphere; }
    void Fields(FieldVisitor& v) override;

protected:
    btCollisionShape* MakeShape(const Vector3& scale, btCollisionShape* into) override;
    Vector3 LocalCenter() const override { return center; }
    uint64_t ShapeKey() const override;
    float Volume(const Vector3& scale) const override;
};

class CapsuleCollider : public Collider {
public:
    CapsuleCollider() { ShapeFieldsSpan(&center, &direction + 1); }
    Vector3 center;
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    int direction = 1;    // axis: 0 = X, 1 = Y, 2 = Z
    ColliderKind Kind() const override { return ColliderKind::Capsule; }
    void Fields(FieldVisitor& v) override;

protected:
    btCollisionShape* MakeShape(const Vector3& scale, btCollisionShape* into) override;
    Vector3 LocalCenter() const override { return center; }
    uint64_t ShapeKey() const override;
    float Volume(const Vector3& scale) const override;
};

// A list of a mesh collider that counts the writes made to it: every access
// that could change it (an element, iterator or data pointer that is not
// const, an assignment, a resize, `Edit()`) counts as one. The world looks
// at the lists again only after one, instead of reading them before every
// step. A pointer or reference into a list kept from before a step and
// written through after it goes unseen: take it again from the list.
template <class T>
class MeshList {
public:
    MeshList() = default;
    MeshList(std::initializer_list<T> items) : items_(items) {}
    MeshList(std::vector<T> items) : items_(std::move(items)) {}
    MeshList(const MeshList& other) : items_(other.items_) {}
    MeshList& operator=(const MeshList& other) { return Assign(other.items_); }
    MeshList& operator=(std::vector<T> items) { return Assign(std::move(items)); }
    MeshList& operator=(std::initializer_list<T> items) { return Assign(std::vector<T>(items)); }

    const std::vector<T>& List() const { return items_; }
    operator const std::vector<T>&() const { return items_; }
    std::vector<T>& Edit() {
        ++edits_;
        return items_;
    }
    // Rises with every write; two equal readings saw the same lists.
    uint64_t Edits() const { return edits_; }

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const T* data() const { return items_.data(); }
    T* data() { return Edit().data(); }
    const T& operator[](size_t i) const { return items_[i]; }
    T& operator[](size_t i) { return Edit()[i]; }
    typename std::vector<T>::const_iterator begin() const { return items_.begin(); }
    typename std::vector<T>::const_iterator end() const { return items_.end(); }
    typename std::vector<T>::iterator begin() { return Edit().begin(); }
    typename std::vector<T>::iterator end() { return Edit().end(); }
    void push_back(const T& item) { Edit().push_back(item); }
    void resize(size_t n) { Edit().resize(n); }
    void clear() { Edit().clear(); }

private:
    MeshList& Assign(std::vector<T> items) {
        items_ = std::move(items);
        ++edits_;
        return *this;
    }
    std::vector<T> items_;
    uint64_t edits_ = 0;
};

// A static triangle mesh. Under a body it follows the body's object but adds
// no mass. The front face of a triangle is the side of
// (v1 - v0) x (v2 - v0); rays and casts ignore back faces. Colliders whose
// lists hold the same numbers share one built mesh (each at its own scale).
class MeshCollider : public Collider {
public:
    MeshList<Vector3> vertices;
    MeshList<int> triangles;  // three vertex indices per triangle
    ~MeshCollider() override;
    ColliderKind Kind() const override { return ColliderKind::Mesh; }
    void Fields(FieldVisitor& v) override;
    // Checks the data the way the world does before using it.
    bool Validate(bool log) const;

protected:
    btCollisionShape* MakeShape(const Vector3& scale, btCollisionShape* into) override;
    Vector3 LocalCenter() const override { return {}; }
    uint64_t ShapeKey() const override;
    bool ShapeFieldsAsBuilt() const override;
    float Volume(const Vector3& scale) const override { return 0; }

private:
    friend struct PhysicsImpl;
    // The lists' writes as last seen: by the key, and by the look that found
    // them still those the built mesh holds.
    struct Seen {
        uint64_t vertices = ~uint64_t{0}, triangles = ~uint64_t{0};
        bool Now(const MeshCollider& m) const {
            return vertices == m.vertices.Edits() && triangles == m.triangles.Edits();
        }
        void Take(const MeshCollider& m) {
            vertices = m.vertices.Edits();
            triangles = m.triangles.Edits();
        }
    };
    SharedMesh* mesh_ = nullptr;
    mutable Seen keyed_, asBuilt_;
    mutable uint64_t key_ = 0;
};

}  // namespace engine
