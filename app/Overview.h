#pragma once
// A picture of a whole scene from straight above: the main camera is set
// over the middle of everything solid on the ground layer, looking down, high
// enough that all of it is in view.

namespace bearworld {

// Places the main camera for that picture on a screen of this width over
// height; false (and a logged warning) when the scene has no main camera or
// nothing solid on the ground layer.
bool LookFromAbove(float aspect);

}  // namespace bearworld
