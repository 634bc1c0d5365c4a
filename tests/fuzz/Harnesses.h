// Fuzz harnesses of every reader of outside data. Each takes one input and must
// neither crash, hang nor trip a sanitizer, whatever the bytes; a harness
// returns 0 as libFuzzer expects. The same functions run over the kept corpus
// and the regression inputs in the ordinary test suite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sbfuzz {

// A scene file read by the loader (with the shipped prefabs beside it).
int sceneFile(const uint8_t* data, size_t size);
// A data asset file.
int assetFile(const uint8_t* data, size_t size);
// A preferences file read by the store.
int preferences(const uint8_t* data, size_t size);
// An AHAP haptic pattern.
int ahap(const uint8_t* data, size_t size);
// A scripted input file, loaded and fed to an engine.
int scriptedInput(const uint8_t* data, size_t size);
// An analytics queue left by an earlier run (torn lines and all), then appended to.
int analyticsQueue(const uint8_t* data, size_t size);

struct Harness {
    const char* name;
    int (*run)(const uint8_t*, size_t);
};
const std::vector<Harness>& harnesses();

} // namespace sbfuzz
