// The lights puzzle as arithmetic: a tap flips each bulb wired to the switch
// once per time the bulb lists it, so taps add up modulo 2 and their order
// does not matter. A board is a system of linear equations over GF(2), one per
// bulb ("its start state plus the taps of its switches is lit"), solved here by
// Gaussian elimination. Plain code: no engine, no scene.
#pragma once

#include <vector>

namespace sb {

struct LightsPuzzle {
    struct Bulb {
        bool isOn = false;         // state at start
        std::vector<int> switches; // switch indices (0..switchCount-1), with multiplicity
    };
    int switchCount = 0;
    std::vector<Bulb> bulbs;
};

struct LightsSolution {
    bool solvable = false;
    bool solvedAtStart = false; // every bulb starts lit
    // Switch indices to tap once each (ascending); the fewest taps that light
    // every bulb when `minimal`, else one solution of the system.
    std::vector<int> taps;
    bool minimal = true;  // false when the solution space was too large to search
    int freeSwitches = 0; // dimension of the solution space (0: one solution)
    // When unsolvable: dark bulbs that no switch flips (listed an even number of times).
    std::vector<int> neverLit;
    // When unsolvable: bulbs that cannot all be lit together (their wirings add up to
    // nothing while their start states do not), the first such set elimination finds.
    std::vector<int> conflict;
};

// Solution spaces up to this many free switches are searched whole for the fewest taps.
constexpr int kMaxSearchedFreeSwitches = 20;

// Solves `puzzle`. Switch indices out of range are ignored.
LightsSolution solveLights(const LightsPuzzle& puzzle);

// Bulb states after tapping each switch of `taps` once, in order (a repeated tap
// counts twice). Switch indices out of range are ignored.
std::vector<bool> applyTaps(const LightsPuzzle& puzzle, const std::vector<int>& taps);

} // namespace sb
