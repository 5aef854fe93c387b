#pragma once
// The pose of an object relative to its parent. World values are composed
// from the parent chain on demand and kept until a write to this transform,
// to one above it, or a change of parent, forgets them.
#include <cstdint>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class Object;
class Transform;

// Told when a watched transform's world pose may have changed (a write to it
// or to one above it, a new parent): put on its queue once, and not again
// until taken off it. Lets a system that mirrors poses (physics) visit only
// what moved, in place of looking at everything it holds every step.
struct PoseWatch {
    std::vector<PoseWatch*>* queue = nullptr;
    void* owner = nullptr;  // what the watcher keeps for this transform
    bool queued = false;
    // Not queued by a turn of the watched transform itself (a turn above it
    // still queues): the watcher mirrors something a turn about the
    // object's own origin leaves where it is (a trigger sphere centred on a
    // spinning coin). Its position and scale stay as they were.
    bool blindToOwnTurn = false;
    // On the queue, unless it is there already: also for a change the
    // watcher learns of otherwise.
    void Queue() {
        if (queued || !queue) return;
        queued = true;
        queue->push_back(this);
    }
    // Off the queue, by the watcher: the next change queues it again.
    void Taken();

private:
    friend class Transform;
    Transform* watched_ = nullptr;
    PoseWatch* next_ = nullptr;  // the transform's next watch
};

enum class Space : uint8_t { Self, World };

class Transform {
public:
    explicit Transform(Object* owner) : owner_(owner) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Object* GetObject() const { return owner_; }
    Transform* Parent() const;

    // Local pose.
    const Vector3& LocalPosition() const { return localPosition_; }
    const Quaternion& LocalRotation() const { return localRotation_; }
    const Vector3& LocalScale() const { return localScale_; }
    // Each part of the local pose places only its own part of this object's
    // world pose (a turn moves the children, not the object), so the other
    // two world values stay known across the write.
    void SetLocalPosition(const Vector3& p) { localPosition_ = p; Touch(kKnowsRotation | kKnowsScale); }
    void SetLocalRotation(const Quaternion& r) { localRotation_ = r.Normalized(); Touch(kKnowsPosition | kKnowsScale); }
    void SetLocalScale(const Vector3& s) { localScale_ = s; Touch(kKnowsPosition | kKnowsRotation); }
    Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }

    // World pose. Read far more often than written (physics looks at every
    // collider each step), so a kept value is answered inline.
    Vector3 Position() const { return known_ & kKnowsPosition ? worldPosition_ : ComposePosition(); }
    Quaternion Rotation() const { return known_ & kKnowsRotation ? worldRotation_ : ComposeRotation(); }
    Vector3 LossyScale() const { return known_ & kKnowsScale ? worldScale_ : ComposeScale(); }
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& r);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& r);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }

    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }
    void SetForward(const Vector3& f) { SetRotation(Quaternion::LookRotation(f)); }

    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const { return Rotation() * local; }
    Vector3 InverseTransformDirection(const Vector3& world) const { return Quaternion::Inverse(Rotation()) * world; }
    // Scale applies, as for points, but not the position.
    Vector3 TransformVector(const Vector3& local) const;
    Vector3 InverseTransformVector(const Vector3& world) const;

    void Translate(const Vector3& delta, Space space = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
    void Rotate(const Vector3& axis, float degrees, Space space = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    void LookAt(const Vector3& worldTarget, const Vector3& worldUp = Vector3::Up());
    void LookAt(const Transform& target, const Vector3& worldUp = Vector3::Up()) { LookAt(target.Position(), worldUp); }

    // Stamped on every write to this transform, or a change of its parent,
    // from one counter shared by all transforms: the largest stamp along the
    // parent chain (ChainVersion) grows whenever anything that places this
    // object changes, so an unchanged chain version means an unchanged world
    // pose.
    uint64_t Version() const { return version_; }
    uint64_t ChainVersion() const { return known_ & kKnowsChainVersion ? chainVersion_ : ComposeChainVersion(); }

    // Queues `w` (on its own queue) whenever this world pose may change,
    // until Unwatch. A transform destroyed first lets its watches go.
    void Watch(PoseWatch& w);
    static void Unwatch(PoseWatch& w);

private:
    friend struct PoseWatch;
    friend class Object;  // a new parent moves the object
    friend class World;   // so does attaching and detaching
    // A new stamp; of this transform's own world values only those in `keep`
    // (when known) survive, everything below is forgotten.
    void Touch(uint8_t keep = 0) {
        version_ = ++writes_;
        known_ &= keep;
        if (keptBelow_) ForgetBelow();
        // Keeping the position and the scale: a turn of this transform alone.
        if (watches_) Tell(keep == (kKnowsPosition | kKnowsScale));
    }
    // Queues the watches not queued yet (after a turn of this transform
    // alone, not those blind to it).
    void Tell(bool ownTurn = false) const;
    // Forgets what every transform under this one keeps.
    void ForgetBelow();
    // Work the world values out from the parent chain and keep them.
    Vector3 ComposePosition() const;
    Quaternion ComposeRotation() const;
    Vector3 ComposeScale() const;
    uint64_t ComposeChainVersion() const;
    // Forgets the world values kept here and under this transform.
    void ForgetWorldPose();
    // Marks the chain above: something under it keeps values composed from it.
    void MarkKeptBelow() const;

    // The stamps' counter.
    static inline uint64_t writes_ = 0;
    Object* owner_;
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_{1, 1, 1};
    uint64_t version_ = 0;
    // World values as last composed, each valid while its bit in `known_`
    // is set: the same values the chain would compose again.
    enum : uint8_t { kKnowsPosition = 1, kKnowsRotation = 2, kKnowsScale = 4, kKnowsChainVersion = 8 };
    mutable uint8_t known_ = 0;
    mutable Vector3 worldPosition_;
    mutable Quaternion worldRotation_;
    mutable Vector3 worldScale_;
    mutable uint64_t chainVersion_ = 0;
    // Some transform under this one may keep world values: only then does a
    // write here have to visit the children. Set on every transform above
    // one that keeps a value, so a clear flag means nothing below keeps any
    // (most writes are to objects with no children, or none that looked).
    // Set as well above every watched transform, so that a write above
    // one reaches it.
    mutable bool keptBelow_ = false;
    PoseWatch* watches_ = nullptr;
};

}  // namespace engine
