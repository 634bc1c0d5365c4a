// Angle conversion for scene data and animation events: angles read back in
// 0..360 become -180..180.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class EulerToNegative : public Behaviour {
public:
    // _angle - 360 above 180, otherwise _angle itself (180 stays 180).
    static float Convert(float _angle) { return _angle > 180 ? _angle - 360 : _angle; }
};

} // namespace sb
