// Developer commands of the snackbox program.
#pragma once

#include "engine/haptics/MotorWaveform.h"

#include <ostream>
#include <string>
#include <vector>

namespace sb {

class Scene;
struct LightsBoard;

// Validates every scene of the build list, and solves its lights boards (an
// unsolvable board, or one lit at load, is a problem); prints one line per
// problem. Exit code 0 when clean.
int runValidate(const std::string& dataDir, std::ostream& out);

// The cables of a lights board against its wiring: each cable (a child of an
// object named "Cables", made of box-shaped wire segments) must touch one
// switch and reach exactly the bulbs that switch flips. One line per mismatch;
// none when the board has no "Cables".
std::vector<std::string> checkLightsCables(const Scene& scene, const LightsBoard& board);

// What the haptics plot is handed: each event with its played feel, the
// continuous ones sampled as their controls shape them (kMaxPlotSamples points
// in all, at least two per event), and the motor waveform.
constexpr int kMaxPlotSamples = 20000;
nlohmann::json hapticsPlotData(const AhapPattern& pattern, const MotorWaveform& motor, const std::string& name);
// `snackbox haptics-plot`: checks the pattern as the game does, prints its
// figures and writes the plot to `plotPath`. 1 when refused or not written.
int runHapticsPlot(const std::string& ahapPath, const std::string& plotPath, std::ostream& out);

// Runs the plotting script with `kind` ("funnel", "haptics") on `data`; true when `plotPath` was written.
bool drawPlot(const std::string& kind, const nlohmann::json& data, const std::string& plotPath);

} // namespace sb
