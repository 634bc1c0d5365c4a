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

// The funnel of one level in the analytics queue.
struct FunnelRow {
    std::string level;
    int starts = 0, completes = 0, fails = 0;
    double completionRate() const { return starts ? double(completes) / starts : 0.0; }
    // Starts that did not end in a completion, per completion (0 with none).
    double retriesPerCompletion() const { return completes ? double(starts - completes) / completes : 0.0; }
};
// Reads `<saveDir>/analytics_queue.1.jsonl` (the rotated older part) and
// `analytics_queue.jsonl`; levels in the order they were first started. Torn
// or foreign lines are skipped and counted in `skipped`.
std::vector<FunnelRow> readFunnel(const std::string& saveDir, int* skipped = nullptr);
// `snackbox report`: prints the table and writes the funnel plot to `plotPath`.
int runReport(const std::string& saveDir, const std::string& plotPath, std::ostream& out);

// `snackbox haptics-plot`: checks the pattern as the game does, prints its
// figures and writes the plot to `plotPath`. 1 when refused or not written.
int runHapticsPlot(const std::string& ahapPath, const std::string& plotPath, std::ostream& out);

// Runs the plotting script with `kind` ("funnel", "haptics") on `data`; true when `plotPath` was written.
bool drawPlot(const std::string& kind, const nlohmann::json& data, const std::string& plotPath);

} // namespace sb
