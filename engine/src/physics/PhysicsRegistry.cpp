// The physics component types and the "physics" scene section. Kept in one
// file so that naming any of them (or calling RegisterPhysicsSceneSection)
// links them all into a program.
#include <nlohmann/json.hpp>

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneManager.h"

namespace engine {

// Registers the physics component types and applies a scene's physics settings to the one
// PhysicsWorld. A static initializer installs ApplySection as the handler for the "physics"
// section, and calling RegisterPhysicsSceneSection again changes nothing. ApplySection checks each
// value before it reaches a setter. What fails is logged with the file's name and skipped, so the
// remaining settings still apply.
BW_REGISTER_COMPONENT(Body);
BW_REGISTER_COMPONENT(BoxCollider);
BW_REGISTER_COMPONENT(SphereCollider);
BW_REGISTER_COMPONENT(CapsuleCollider);
BW_REGISTER_COMPONENT(MeshCollider);
BW_REGISTER_COMPONENT(ConfigurableJoint);
BW_REGISTER_COMPONENT(SpringJoint);

namespace {

using nlohmann::json;

// Writes `out` only on success. The range is tested on the wide value before narrowing, so
// 4294967296 is refused instead of wrapping to layer 0. A number written as 3.0 is refused too,
// since JSON holds it as a float.
bool ReadLayer(const json& v, int& out) {
    if (!v.is_number_integer()) return false;
    long long l = v.get<long long>();
    if (l < 0 || l > 31) return false;
    out = static_cast<int>(l);
    return true;
}

// {"gravity": [x, y, z], "queriesHitTriggers": bool, "solverIterations": n,
//  "layerCollisions": [[a, b, collide], ...], "layerMasks": [mask of layer 0, ...]}
void ApplySection(SceneHandle, const json& section, const std::string& file) {
    PhysicsWorld& w = PhysicsWorld::Get();
    auto bad = [&](const std::string& what) { Log::Error(file + ": physics." + what); };
    if (!section.is_object()) {
        bad("section is not an object");
        return;
    }
    // Nothing is reset first: a key missing from the section leaves the world's current value
    // alone. The json object iterates in sorted key order, so layerCollisions is applied before
    // layerMasks however the scene lists them.
    for (auto it = section.begin(); it != section.end(); ++it) {
        const std::string& key = it.key();
        const json& v = *it;
        if (key == "gravity") {
            bool ok = v.is_array() && v.size() == 3;
            float g[3] = {0, 0, 0};
            // `ok` goes first in the condition so that a value that is not a three-element array
            // is never indexed. One bad component drops the whole vector.
            for (size_t i = 0; ok && i < 3; ++i) {
                ok = v[i].is_number() && std::isfinite(v[i].get<double>()) && std::fabs(v[i].get<double>()) <= 1e4;
                if (ok) g[i] = v[i].get<float>();
            }
            if (ok)
                w.SetGravity({g[0], g[1], g[2]});
            else
                bad("gravity must be three finite numbers within 10000");
        } else if (key == "queriesHitTriggers") {
            if (v.is_boolean())
                w.SetQueriesHitTriggers(v.get<bool>());
            else
                bad("queriesHitTriggers must be true or false");
        } else if (key == "solverIterations") {
            if (v.is_number_integer() && v.get<long long>() >= 1 && v.get<long long>() <= 255)
                w.SetSolverIterations(static_cast<int>(v.get<long long>()));
            else
                bad("solverIterations must be a whole number from 1 to 255");
        } else if (key == "layerCollisions") {
            if (!v.is_array()) {
                bad("layerCollisions must be a list of [layerA, layerB, collide]");
                continue;
            }
            for (size_t i = 0; i < v.size(); ++i) {
                const json& e = v[i];
                int a, b;
                // The order matters: the size is known before indexing, and a and b are
                // uninitialized until both ReadLayer calls succeed.
                if (!e.is_array() || e.size() != 3 || !ReadLayer(e[0], a) || !ReadLayer(e[1], b) || !e[2].is_boolean()) {
                    bad("layerCollisions[" + std::to_string(i) + "] must be [layer 0-31, layer 0-31, true/false]");
                    continue;
                }
                w.SetLayerCollision(a, b, e[2].get<bool>());
            }
        } else if (key == "layerMasks") {
            if (!v.is_array() || v.size() > 32) {
                bad("layerMasks must be a list of at most 32 masks");
                continue;
            }
            for (size_t i = 0; i < v.size(); ++i) {
                // The position is the layer, so a bad entry keeps its slot: [5, -1, 7] sets layers
                // 0 and 2 and leaves 1 as it was.
                if (!v[i].is_number_integer() || v[i].get<long long>() < 0 || v[i].get<long long>() > 0xffffffffLL) {
                    bad("layerMasks[" + std::to_string(i) + "] must be a whole number from 0 to 4294967295");
                    continue;
                }
                w.SetLayerMask(static_cast<int>(i), static_cast<uint32_t>(v[i].get<long long>()));
            }
        } else {
            bad(key + " is not a physics setting");
        }
    }
}

// Constant-initialized, so it is already false if another file's static initializer registers
// first.
bool g_registered = false;

}  // namespace

void RegisterPhysicsSceneSection() {
    if (g_registered) return;
    g_registered = true;
    SceneManager::SetSectionHandler("physics", ApplySection);
}

namespace {
// Present in every program that links a physics component.
const bool g_sectionAtStart = (RegisterPhysicsSceneSection(), true);
}  // namespace

}  // namespace engine
