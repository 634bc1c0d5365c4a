/*
 * Lists the probe's three methods by name so that animation events can reach them.
 */
#include "tests/engine/anim/AnimTestSupport.h"

namespace sb::test {

SB_REGISTER(AnimEventProbe, Behaviour) {
    t.op("Footstep", &AnimEventProbe::Footstep).op("Say", &AnimEventProbe::Say).op("Ping", &AnimEventProbe::Ping);
}

} // namespace sb::test
