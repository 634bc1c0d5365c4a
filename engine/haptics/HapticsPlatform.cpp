/*
 * Maps platforms to names and back; parsing compares against hapticsPlatformName, so both
 * directions share one spelling.
 */
#include "engine/haptics/HapticsPlatform.h"

namespace sb {

const char* hapticsPlatformName(HapticsPlatform platform) {
    switch (platform) {
    case HapticsPlatform::Desktop:
        return "desktop";
    case HapticsPlatform::Ios:
        return "ios";
    case HapticsPlatform::Android:
        return "android";
    }
    return "desktop";
}

bool hapticsPlatformFromName(std::string_view name, HapticsPlatform& out) {
    // A new platform must be added here too, or its name will not parse.
    for (HapticsPlatform p : {HapticsPlatform::Desktop, HapticsPlatform::Ios, HapticsPlatform::Android}) {
        if (name == hapticsPlatformName(p)) {
            out = p;
            return true;
        }
    }
    return false;
}

} // namespace sb
