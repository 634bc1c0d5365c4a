// Gives its object a colour picked at random from a list, on its first frame:
// "_BaseColor" of the renderer's own copy of its first material, so that other
// objects sharing the material keep theirs. The pick comes from the engine's
// seeded random source, so a run with the same seed colours the same way.
#pragma once

#include "engine/core/Behaviour.h"

#include <vector>

namespace sb {

class RandomColor : public Behaviour {
public:
    std::vector<ColorRgba> colors; // colours to choose from

    // First frame: one colour, each equally likely.
    void onStart() override;
};

} // namespace sb
