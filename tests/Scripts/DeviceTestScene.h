#pragma once
// Scene pieces shared by the level-device tests: a stand-in for the bear (a
// small kinematic ball tagged "Player") that a test places in and out of
// trigger volumes, and a trigger volume of any size.
#include <string>

#include "PlayerTestScene.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"

namespace devices {

inline std::string Vec(const engine::Vector3& v) {
    return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
}

// Far from every volume until a test moves it.
inline std::string ProbeJson() {
    return R"({"name": "Player", "tag": "Player", "position": [0, -50, 0], "components": [
        {"type": "Body", "isKinematic": true}, {"type": "SphereCollider", "radius": 0.2}]})";
}

// `components` are extra component entries, each starting with a comma.
inline std::string Volume(const std::string& name, const engine::Vector3& at, const engine::Vector3& size,
                          const std::string& components, const std::string& extra = "") {
    return R"({"name": ")" + name + R"(", "position": )" + Vec(at) + extra +
           R"(, "components": [{"type": "BoxCollider", "isTrigger": true, "size": )" + Vec(size) + "}" +
           components + "]}";
}

inline engine::Object* Probe() { return engine::Object::Find("Player"); }

// Puts the stand-in somewhere and runs a frame, so that its contacts are
// delivered.
inline void PlaceProbe(PlayerTestScene& s, const engine::Vector3& at) {
    Probe()->GetTransform().SetPosition(at);
    s.Frames(1);
}

inline void RemoveProbe(PlayerTestScene& s) { PlaceProbe(s, {0, -50, 0}); }

}  // namespace devices
