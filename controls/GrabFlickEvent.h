// The announcement of a flick: a short, fast drag of a grabbed object. Its one
// argument is the world position the object had when it was pressed (not a
// direction or a speed: listeners that want a direction work it out themselves).
// Listeners come from the scene data.
#pragma once

#include "engine/core/EventList.h"

namespace sb {

using GrabFlickEvent = Event<Vec3>;

// Whether a hold of `heldSeconds` (game time) whose pointer went from `start` to
// `end` (screen pixels) is a flick: held no longer than `holdLimit` and moved at
// least `distanceLimit`; both limits are inclusive.
inline bool isGrabFlick(float heldSeconds, float holdLimit, Vec3 start, Vec3 end, float distanceLimit) {
    return heldSeconds <= holdLimit && Vec3::distance(start, end) >= distanceLimit;
}

} // namespace sb
