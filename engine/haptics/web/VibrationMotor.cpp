/*
 * Hands the on-off list to the page's JavaScript as an array copied out of WebAssembly memory;
 * without window.sbVibrate, an empty list becomes navigator.vibrate(0), which cancels vibration.
 */
#include "engine/haptics/web/VibrationMotor.h"

#include <emscripten.h>

#include <vector>

namespace sb {
namespace {

// clang-format off
EM_JS(void, sb_vibrate, (const int* ms, int count), {
    const pattern = Array.from(HEAP32.subarray(ms >> 2, (ms >> 2) + count));
    if (typeof window.sbVibrate === "function") window.sbVibrate(pattern);
    else if (navigator.vibrate) navigator.vibrate(pattern.length ? pattern : 0);
});
// clang-format on

} // namespace

Haptics::Motor browserVibrationMotor() {
    return [](const std::vector<int>& onOffMs) { sb_vibrate(onOffMs.data(), int(onOffMs.size())); };
}

} // namespace sb
