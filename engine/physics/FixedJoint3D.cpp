/*
 * Registers the fixed joint, adding no fields to Joint3D's.
 */
#include "engine/physics/FixedJoint3D.h"

namespace sb {

SB_REGISTER(FixedJoint3D, Joint3D) {}

} // namespace sb
