// The recipe of every clip the game names: the file it is written to and the
// function that synthesises it.
#pragma once

#include "tools/make_sounds/Synth.h"

#include <vector>

namespace sb::sounds {

struct Recipe {
    const char* file;  // file name inside data/audio
    Samples (*make)(); // mono samples at kRate, normalised
};

const std::vector<Recipe>& recipes();

} // namespace sb::sounds
