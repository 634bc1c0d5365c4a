/*
 * Registers the shared animation definition so its three lists can be read from data files.
 */
#include "engine/anim/AnimLibrary.h"

namespace sb {

// The quoted keys are the file format; renaming a member leaves them unchanged.
SB_REGISTER(AnimLibrary, DataAsset) {
    t.field("parameters", &AnimLibrary::parameters, "named bool and trigger parameters the layers read")
        .field("layers", &AnimLibrary::layers, "state machines, each with its states and transitions")
        .field("clips", &AnimLibrary::clips, "keyed tracks the states play, by name");
}

} // namespace sb
