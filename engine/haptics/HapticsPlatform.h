// The platform whose haptics the library answers for. The game runs on a
// desktop here, so this picks what the platform queries report and which calls
// the pretended device would ignore; it is set once from `--platform`.
#pragma once

#include <string_view>

namespace sb {

enum class HapticsPlatform { Desktop, Ios, Android };

// "desktop", "ios" or "android".
const char* hapticsPlatformName(HapticsPlatform platform);

// Parses "desktop", "ios" or "android" (exact, lower case). Returns false and
// leaves `out` untouched for anything else.
bool hapticsPlatformFromName(std::string_view name, HapticsPlatform& out);

} // namespace sb
