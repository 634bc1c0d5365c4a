// For the report of every shipped level's longest frame (tools/level_frames.py):
// when SB_LEVEL_FRAMES names a file, a test's world appends there one JSON line
// per scene it ran, with the main thread's longest frame of work in it (see
// GameWorld::SceneFrameWork). Nothing is checked here: speed is judged by the
// report, not by the tests.
#pragma once

#include "app/GameWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>

namespace sbtest {

inline void reportFrameWork(const sb::GameWorld& world) {
    const char* path = std::getenv("SB_LEVEL_FRAMES");
    if (!path || !*path) return;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::ofstream out(path, std::ios::app);
    for (const auto& w : world.frameWork()) {
        nlohmann::json line = {{"test", test ? std::string(test->test_suite_name()) + "." + test->name() : ""},
                               {"scene", w.scene},
                               {"frames", w.frames},
                               {"longest_ms", w.longestSeconds * 1e3},
                               {"longest_frame", w.longestFrame},
                               {"mean_ms", w.frames ? w.totalSeconds * 1e3 / double(w.frames) : 0.0},
                               {"longest_cpu_ms", w.longestCpuSeconds * 1e3},
                               {"longest_cpu_frame", w.longestCpuFrame},
                               {"mean_cpu_ms", w.frames ? w.totalCpuSeconds * 1e3 / double(w.frames) : 0.0}};
        out << line.dump() << '\n';
    }
}

} // namespace sbtest
