/*
 * Composes world position, rotation and scale from local values up the parent chain, and keeps
 * each result with a bit in known_ until something changes. A change clears the bits and goes down
 * the tree, but only where keptBelow_ says that a descendant keeps a value or is watched. This
 * works because whoever keeps or watches something first marks its ancestors. PoseWatch entries
 * form a linked list on the transform and are queued when its pose is forgotten.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Object.h"

namespace engine {

namespace {
// An axis with zero scale gives 0, not infinity, since the original coordinate cannot be recovered
// from it.
Vector3 SafeDivide(const Vector3& v, const Vector3& s) {
    auto d = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {d(v.x, s.x), d(v.y, s.y), d(v.z, s.z)};
}
}  // namespace

Transform::~Transform() {
    // Watches can outlive the transform, so their back pointers are cleared; Unwatch then returns
    // early for them.
    for (PoseWatch* w = watches_; w; w = w->next_) w->watched_ = nullptr;
}

void Transform::ForgetWorldPose() {
    known_ = 0;
    if (keptBelow_) ForgetBelow();
    if (watches_) Tell();
}

void Transform::Tell(bool ownTurn) const {
    // With ownTurn set, watches that asked to be blind to it are passed over and the others are
    // still queued.
    for (PoseWatch* w = watches_; w; w = w->next_)
        if (!(ownTurn && w->blindToOwnTurn)) w->Queue();
}

void Transform::Watch(PoseWatch& w) {
    if (w.watched_ == this) return;
    // A watch sits in one list at a time because next_ is its only link, so it leaves the old
    // transform first.
    Unwatch(w);
    w.watched_ = this;
    w.next_ = watches_;
    watches_ = &w;
    // Without the mark, a change in an ancestor would stop before reaching this transform if it
    // keeps no world value.
    MarkKeptBelow();
}

void Transform::Unwatch(PoseWatch& w) {
    Transform* t = w.watched_;
    if (!t) return;
    // Walks the links rather than the entries, so removing the head needs no separate case.
    PoseWatch** at = &t->watches_;
    while (*at && *at != &w) at = &(*at)->next_;
    if (*at) *at = w.next_;
    w.watched_ = nullptr;
    w.next_ = nullptr;
}

void PoseWatch::Taken() {
    queued = false;
    // The write that queued this one may have cleared the marks above it.
    if (watched_) watched_->MarkKeptBelow();
}

void Transform::ForgetBelow() {
    // Every descendant that keeps anything, whatever this one kept: a child
    // may have composed its pose from values never kept here.
    keptBelow_ = false;
    // The mark is cleared before going down, and each child decides from its own mark whether to
    // go further.
    for (Object* child : owner_->Children()) child->GetTransform().ForgetWorldPose();
}

void Transform::MarkKeptBelow() const {
    // A marked transform has its whole chain above marked already.
    for (const Transform* p = Parent(); p && !p->keptBelow_; p = p->Parent()) p->keptBelow_ = true;
}

uint64_t Transform::ComposeChainVersion() const {
    // The result is the highest version in the chain: own 3, parent 9 and grandparent 5 give 9, so
    // a newer ancestor shows in every descendant.
    uint64_t newest = version_;
    for (const Transform* p = Parent(); p; p = p->Parent()) newest = std::max(newest, p->version_);
    chainVersion_ = newest;
    known_ |= kKnowsChainVersion;
    MarkKeptBelow();
    return newest;
}

Transform* Transform::Parent() const {
    Object* p = owner_->Parent();
    return p ? &p->GetTransform() : nullptr;
}

Vector3 Transform::ComposePosition() const {
    const Transform* p = Parent();
    // The parent's TransformPoint works from local values and keeps nothing, so a position can be
    // known here while the parent knows none. That is why the ancestors must be marked.
    worldPosition_ = p ? p->TransformPoint(localPosition_) : localPosition_;
    known_ |= kKnowsPosition;
    if (p) MarkKeptBelow();
    return worldPosition_;
}

Quaternion Transform::ComposeRotation() const {
    const Transform* p = Parent();
    worldRotation_ = p ? p->Rotation() * localRotation_ : localRotation_;
    known_ |= kKnowsRotation;
    if (p) MarkKeptBelow();
    return worldRotation_;
}

Vector3 Transform::ComposeScale() const {
    const Transform* p = Parent();
    // Scales multiply axis by axis and rotations in between are ignored, so a skew from a turned,
    // unevenly scaled parent is not represented.
    worldScale_ = p ? Vector3::Scale(p->LossyScale(), localScale_) : localScale_;
    known_ |= kKnowsScale;
    if (p) MarkKeptBelow();
    return worldScale_;
}

void Transform::SetPosition(const Vector3& world) {
    const Transform* p = Parent();
    SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(const Quaternion& world) {
    const Transform* p = Parent();
    SetLocalRotation(p ? Quaternion::Inverse(p->Rotation()) * world : world);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& r) {
    SetPosition(p);
    SetRotation(r);
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    // Scale, then rotation, then offset: without rotation, a local x of 1 at scale 2 and position
    // 5 becomes 7.
    Vector3 own = localPosition_ + localRotation_ * Vector3::Scale(localScale_, local);
    const Transform* p = Parent();
    return p ? p->TransformPoint(own) : own;
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    const Transform* p = Parent();
    Vector3 inParent = p ? p->InverseTransformPoint(world) : world;
    // Undoes TransformPoint from the outermost parent inwards: (7 - 5) / 2 gives back 1.
    return SafeDivide(Quaternion::Inverse(localRotation_) * (inParent - localPosition_), localScale_);
}

Vector3 Transform::TransformVector(const Vector3& local) const {
    // Positions are left out, so this suits offsets, which still take on scale and rotation.
    Vector3 own = localRotation_ * Vector3::Scale(localScale_, local);
    const Transform* p = Parent();
    return p ? p->TransformVector(own) : own;
}

Vector3 Transform::InverseTransformVector(const Vector3& world) const {
    const Transform* p = Parent();
    Vector3 inParent = p ? p->InverseTransformVector(world) : world;
    return SafeDivide(Quaternion::Inverse(localRotation_) * inParent, localScale_);
}

void Transform::Translate(const Vector3& delta, Space space) {
    if (space == Space::World)
        SetPosition(Position() + delta);
    else
        SetPosition(Position() + TransformDirection(delta));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space space) {
    Quaternion q = Quaternion::Euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * Rotation());
}

void Transform::Rotate(const Vector3& axis, float degrees, Space space) {
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * Quaternion::AngleAxis(degrees, axis));
    else
        SetRotation(Quaternion::AngleAxis(degrees, axis) * Rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    Quaternion q = Quaternion::AngleAxis(degrees, axis);
    Vector3 pos = Position();
    // The offset from the point and the object's own rotation turn by the same amount, so it keeps
    // facing the point the same way.
    SetPosition(point + q * (pos - point));
    SetRotation(q * Rotation());
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& worldUp) {
    Vector3 dir = worldTarget - Position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation is left alone.
    if (dir.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

}  // namespace engine
