// The game's world on the shipped data folder, for benchmarks of shipped levels.
#pragma once

#include "app/GameWorld.h"
#include "engine/core/Log.h"

#include <filesystem>

namespace sbbench {

// Options of a GameWorld on the shipped data, quiet, with in-memory analytics.
inline sb::GameWorldOptions shippedWorldOptions() {
    sb::Log::setEcho(false);
    sb::GameWorldOptions o;
    o.dataDir = (std::filesystem::path(SB_SOURCE_DIR) / "data").string();
    o.analyticsSession = "bench";
    return o;
}

} // namespace sbbench
