/*
 * Registers the library as a data asset, tying its lists to JSON keys.
 */
#include "engine/anim/AnimLibrary.h"

namespace sb {

SB_REGISTER(AnimLibrary, DataAsset) {
    t.field("parameters", &AnimLibrary::parameters)
        .field("layers", &AnimLibrary::layers)
        .field("clips", &AnimLibrary::clips);
}

} // namespace sb
