#pragma once
// The bosses' fixed places (where the bear is dropped, where the camera
// stands, heights the shield and the key move to) and their cinematic shots
// are written in the coordinates of the arena they were laid out for. An
// arena placed anywhere in a level names a layout object: those coordinates
// are then read in that object's frame. Without one they are world
// coordinates.
#include <vector>

#include "engine/core/Handle.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

class Cinematic;

class ArenaLayout {
public:
    static engine::Vector3 Point(const engine::ObjectRef& layout, const engine::Vector3& p);
    static engine::Quaternion Rotation(const engine::ObjectRef& layout, const engine::Quaternion& q);
    // An offset measured in the layout's axes (its scale ignored).
    static engine::Vector3 Offset(const engine::ObjectRef& layout, const engine::Vector3& d);
    // A world height from a layout height; the arena stands upright.
    static float Height(const engine::ObjectRef& layout, float y);
    // The shots' camera positions and angles into world coordinates, once,
    // when the boss is created.
    static void PlaceShots(const engine::ObjectRef& layout, std::vector<Cinematic>& shots);
    static void PlaceShot(const engine::ObjectRef& layout, Cinematic& shot);
};
