// Small pieces shared by the pointer controls: the main camera with one error
// line when a scene lacks it, the pointer as a world point, and the turn that
// pointer travel gives the two rotation controls.
#pragma once

#include "engine/core/Math.h"

#include <string_view>

namespace sb {

class Behaviour;
class ViewCamera;

// The scene's main camera, or nullptr. The first time it is missing for `b`
// one error line names `field` and what does not happen.
ViewCamera* mainCameraFor(const Behaviour& b, std::string_view field, std::string_view consequence);

// The world point the camera shows at the pointer's screen position with x and y
// multiplied by `sensitivity`, `depth` world units in front of the camera.
Vec3 pointerWorldPoint(const ViewCamera& cam, Vec3 pointer, float sensitivity, float depth);

// Degrees about the object's own vertical axis for pointer travel `offset` (pixels):
// right and up both count, with the same weight, and turn the negative way.
inline float dragTurnDegrees(Vec3 offset, float sensitivity) { return -(offset.x + offset.y) * sensitivity; }

} // namespace sb
