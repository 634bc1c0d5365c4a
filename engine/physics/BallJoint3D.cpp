#include "engine/physics/BallJoint3D.h"

namespace sb {

SB_REGISTER(BallJoint3D, Joint3D) {}

} // namespace sb
