#pragma once
// The navigation module: the current scene's mesh, the crowd its agents walk
// in, and the queries game code asks of it. Reached through
// Engine::Module<NavSystem>().
//
// The scene loader gives each scene its mesh: build or load it with
// NavMesh::LoadOrBake (a bake beside the scene file, rebuilt when the scene's
// static geometry changed) and hand it to SetMesh. Agents enabled before the
// mesh arrived join the crowd then.
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/math/Vector3.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMesh.h"

namespace engine {

class NavAgent;

class NavSystem : public EngineModule {
public:
    NavSystem() = default;
    ~NavSystem() override;

    // Replaces the mesh (null: none) and rebuilds the crowd; every enabled
    // agent is placed again at its object's position. Destinations are kept.
    void SetMesh(std::unique_ptr<NavMesh> mesh);
    NavMesh* Mesh() const { return mesh_.get(); }
    NavCrowd* Crowd() const { return crowd_.get(); }
    // Applies from the next SetMesh.
    void SetCrowdSettings(const NavCrowdSettings& settings) { crowdSettings_ = settings; }

    // Steps the crowd and writes positions (and rotations) into transforms.
    void FrameUpdate(float deltaTime) override;
    void Shutdown() override;

    // Called by NavAgent on enable and disable.
    void Register(NavAgent* agent);
    void Unregister(NavAgent* agent);
    int AgentCount() const { return static_cast<int>(agents_.size()); }

private:
    void Join(NavAgent& agent);

    std::unique_ptr<NavCrowd> crowd_;  // before the mesh it walks: destroyed first
    std::unique_ptr<NavMesh> mesh_;
    NavCrowdSettings crowdSettings_;
    // Enabled agents in the order they were enabled. Plain pointers: an agent
    // leaves this list in its disable step, which runs before destruction.
    std::vector<NavAgent*> agents_;
};

// Queries on the current scene's mesh for game code; false or empty when the
// scene has none.
namespace Nav {
bool SamplePosition(const Vector3& point, float maxDistance, Vector3& hit);
bool CalculatePath(const Vector3& from, const Vector3& to, std::vector<Vector3>& corners);
bool Raycast(const Vector3& from, const Vector3& to, Vector3& hit);
}  // namespace Nav

}  // namespace engine
