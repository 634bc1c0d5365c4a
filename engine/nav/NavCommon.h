// What the navigation classes of both back ends (Recast and Detour on the
// desktop, their browser module on the web) share: the checks of settings
// and how points are named in log lines. Seen only by the sources of engine/nav.
#pragma once

#include "engine/core/Math.h"
#include "engine/nav/NavTypes.h"

#include <string>

namespace sb::nav {

// Empty when the settings can build anything, else what is wrong with them.
std::string buildSettingsProblem(const NavBuildSettings& settings);
// Clamps agent values the crowd cannot use; one warning names what was changed.
NavAgentSettings sanitise(const NavAgentSettings& settings);
bool finiteAtLeast(float v, float lo);
// "(x, y, z)" to two decimals.
std::string describe(Vec3 p);

} // namespace sb::nav

namespace sb {
struct NavCrowdParams;
// An agent's settings as the crowd of either back end takes them.
NavCrowdParams navCrowdParams(const NavAgentSettings& settings);

} // namespace sb
