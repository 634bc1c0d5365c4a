// The board of a lights level as the game will see it: the bulbs and switches
// the level controller finds, each bulb's start state and the flips every tap
// makes, read from the behaviours' fields of a scene built by the engine's own
// scene loader. With the solver behind it, this is the `lights-check` command:
// can each lights level of the build list be won, and with how few taps.
#pragma once

#include "minigames/lights/LightsSolver.h"

#include <ostream>
#include <string>
#include <vector>

namespace sb {

class Scene;

struct LightsBoard {
    std::vector<std::string> bulbPaths;   // the bulbs the level controller checks, in its order
    std::vector<std::string> switchPaths; // the switches a press can reach; the puzzle's switch indices
    LightsPuzzle puzzle;                  // start states, and per bulb the switches that flip it
    // Why a board cannot be played at all (no level controller, taps refused from
    // the start); the level cannot be won when this is not empty.
    std::vector<std::string> blockers;
    // Switches that are found but cannot be tapped, and wiring the board leaves out.
    std::vector<std::string> notes;
};

// True when `scene` holds a lights level: a Kexo_LevelController or a bulb.
bool isLightsLevel(const Scene& scene);

// The board of a scene built by the loader (it need not run). A tap on switch s
// flips every active, enabled bulb once per entry naming s in its wiring, and
// follows the scene-data listeners of s's onToggleSwitch that call ToggleLight
// of a bulb or ToggleButton of another switch (a switch already being tapped is
// not tapped again, as in play).
LightsBoard readLightsBoard(const Scene& scene);

// The cables of a lights board against its wiring: each cable (a child of an
// object named "Cables", made of box-shaped wire segments) must touch one
// switch and reach exactly the bulbs that switch flips. One line per mismatch;
// none when the board has no "Cables".
std::vector<std::string> checkLightsCables(const Scene& scene, const LightsBoard& board);

// Why the lights level `scene` cannot be played as built (cables that do not
// show the wiring, no level controller, an unsolvable board, every bulb lit at
// load); empty when it can, or when it is no lights level. The scene loader runs
// it on every scene, so the game refuses what the validator reports.
std::vector<std::string> lightsLoadProblems(const Scene& scene);

struct LightsLevelCheck {
    int buildIndex = -1;
    std::string scenePath; // inside the data folder
    bool readable = false; // false: the loader refused it (see problems)
    std::vector<std::string> problems;
    LightsBoard board;
    LightsSolution solution;
    // Readable, playable, solvable and not lit already at load.
    bool ok() const;
};

// Reads every scene of the build list in `dataDir` and checks the lights levels
// among them. `buildErrors` receives problems with the build list itself.
std::vector<LightsLevelCheck> checkLightsLevels(const std::string& dataDir, std::vector<std::string>& buildErrors);

// The `lights-check` command: one line per lights level with its verdict (the
// fewest taps as switch paths, or the bulbs that stand in the way), plus the
// notes. Exit code 0 when the build list is readable and every lights level in
// it can be won and is not lit already at load; 1 otherwise.
int runLightsCheck(const std::string& dataDir, std::ostream& out);

} // namespace sb
