// Developer commands of the snackbox program.
#pragma once

#include "engine/haptics/MotorWaveform.h"

#include <ostream>
#include <string>
#include <vector>

namespace sb {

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
