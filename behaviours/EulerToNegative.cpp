/*
 * Registers the behaviour with no fields or operations; its conversion is static.
 */
#include "behaviours/EulerToNegative.h"

namespace sb {

SB_REGISTER(EulerToNegative, Behaviour) {}

} // namespace sb
