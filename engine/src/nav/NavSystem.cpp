#include "engine/nav/NavSystem.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/nav/NavAgent.h"

namespace engine {

namespace {
// Below this horizontal speed an agent keeps its facing.
constexpr float kTurnSpeedSq = 1e-4f;

bool SameBits(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Most agents stand still most of the time (held idle, or arrived). Writing
// their unchanged position again would stamp the transform as moved, and
// everything under it (triggers, models) would be composed again and its
// colliders looked at again by physics, for the same pose. A root's world
// position is its own, so the same bits written are no change at all; under
// a parent the write goes through the parent's inverse, which need not give
// back the same local position.
void PlaceAt(Transform& t, const Vector3& position) {
    if (!t.Parent() && SameBits(t.LocalPosition(), position)) return;
    t.SetPosition(position);
}
}  // namespace

NavSystem::~NavSystem() { Shutdown(); }

void NavSystem::Shutdown() {
    for (NavAgent* a : agents_) {
        a->system_ = nullptr;
        a->id_ = kNoNavAgent;
    }
    agents_.clear();
    crowd_.reset();
    mesh_.reset();
}

void NavSystem::SetMesh(std::unique_ptr<NavMesh> mesh) {
    crowd_.reset();
    mesh_ = std::move(mesh);
    for (NavAgent* a : agents_) a->id_ = kNoNavAgent;
    if (!mesh_) return;
    // Room for every agent already waiting, so the crowd need not grow.
    NavCrowdSettings settings = crowdSettings_;
    settings.maxAgents = std::max(settings.maxAgents, std::min(static_cast<int>(agents_.size()), NavCrowd::kMaxAgents));
    crowd_ = NavCrowd::Create(*mesh_, settings);
    if (!crowd_) return;
    for (NavAgent* a : agents_) Join(*a);
}

void NavSystem::Join(NavAgent& agent) {
    if (!crowd_) return;
    Transform& t = agent.GetObject()->GetTransform();
    agent.id_ = crowd_->AddAgent(t.Position(), agent.Params());
    if (agent.id_ == kNoNavAgent) return;
    t.SetPosition(crowd_->Position(agent.id_));
    crowd_->SetStopped(agent.id_, agent.stopped_);
    if (agent.hasDestination_ && !crowd_->SetDestination(agent.id_, agent.destination_))
        agent.hasDestination_ = false;
}

void NavSystem::Register(NavAgent* agent) {
    if (agent->system_ == this) return;
    agent->system_ = this;
    agents_.push_back(agent);
    Join(*agent);
}

void NavSystem::Unregister(NavAgent* agent) {
    auto it = std::find(agents_.begin(), agents_.end(), agent);
    if (it == agents_.end()) return;
    if (crowd_ && agent->id_ != kNoNavAgent) crowd_->RemoveAgent(agent->id_);
    agent->id_ = kNoNavAgent;
    agent->system_ = nullptr;
    agents_.erase(it);
}

void NavSystem::FrameUpdate(float deltaTime) {
    if (!crowd_ || !(deltaTime > 0.0f)) return;
    crowd_->Update(deltaTime);
    for (NavAgent* a : agents_) {
        if (a->id_ == kNoNavAgent || !crowd_->IsOnMesh(a->id_)) continue;
        Transform& t = a->GetObject()->GetTransform();
        if (!a->updateRotation) {
            PlaceAt(t, crowd_->Position(a->id_));
            continue;
        }
        Vector3 v = crowd_->Velocity(a->id_);
        v.y = 0.0f;
        if (v.SqrMagnitude() > kTurnSpeedSq) {
            Quaternion facing = Quaternion::RotateTowards(t.Rotation(), Quaternion::LookRotation(v),
                                                          a->angularSpeed * deltaTime);
            t.SetPositionAndRotation(crowd_->Position(a->id_), facing);
        } else {
            PlaceAt(t, crowd_->Position(a->id_));
        }
    }
}

namespace Nav {

namespace {
NavMesh* CurrentMesh() {
    if (!Engine::Exists()) return nullptr;
    NavSystem* nav = Engine::Get().FindModule<NavSystem>();
    return nav ? nav->Mesh() : nullptr;
}
}  // namespace

bool SamplePosition(const Vector3& point, float maxDistance, Vector3& hit) {
    NavMesh* mesh = CurrentMesh();
    return mesh && mesh->NearestPoint(point, maxDistance, hit);
}

bool CalculatePath(const Vector3& from, const Vector3& to, std::vector<Vector3>& corners) {
    NavMesh* mesh = CurrentMesh();
    corners = mesh ? mesh->FindPath(from, to) : std::vector<Vector3>{};
    return !corners.empty();
}

bool Raycast(const Vector3& from, const Vector3& to, Vector3& hit) {
    NavMesh* mesh = CurrentMesh();
    if (!mesh) {
        hit = from;
        return false;
    }
    return mesh->Raycast(from, to, hit);
}

}  // namespace Nav

}  // namespace engine
