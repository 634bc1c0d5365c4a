// A shared animation definition kept in the data folder (data/anims/*.json), so that
// many objects (every rival, every praise text) use one editable file:
//   {"type": "AnimLibrary",
//    "fields": {"parameters": [...], "layers": [...], "clips": [...]}}
// The parts read as in an AnimController's own fields (AnimStateMachine.h, AnimClip.h).
// A controller refers to it as "library": {"asset": "anims/Swimmer.json"}; the engine
// loads each file once per run and every holder shares it.
#pragma once

#include "engine/anim/AnimClip.h"
#include "engine/anim/AnimStateMachine.h"

#include <vector>

namespace sb {

class AnimLibrary : public DataAsset {
public:
    std::vector<AnimParameter> parameters;
    std::vector<AnimLayer> layers;
    std::vector<AnimClip> clips;
};

} // namespace sb
