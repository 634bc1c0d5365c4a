// Developer commands of the snackbox program.
#pragma once

#include "engine/haptics/AhapPattern.h"

#include <ostream>
#include <string>
#include <vector>

namespace sb {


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

// A pattern lowered to a phone with only a vibration motor: alternating
// segments of `timingsMs` each played at `amplitudes` (0 off, 1..255), as a
// vibration waveform takes them.
struct MotorWaveform {
    std::vector<int> timingsMs;
    std::vector<int> amplitudes;
};
// Transients become a short pulse at their played intensity, continuous events
// a hold that follows the intensity control; where events overlap the stronger wins.
MotorWaveform lowerToMotor(const AhapPattern& pattern);
// `snackbox haptics-plot`: checks the pattern as the game does, prints its
// figures and writes the plot to `plotPath`. 1 when refused or not written.
int runHapticsPlot(const std::string& ahapPath, const std::string& plotPath, std::ostream& out);

// Runs the plotting script with `kind` ("funnel", "haptics") on `data`; true when `plotPath` was written.
bool drawPlot(const std::string& kind, const nlohmann::json& data, const std::string& plotPath);

} // namespace sb
