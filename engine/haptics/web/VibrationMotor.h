// The browser's vibration motor: the haptics library's motor output handed to
// the page's navigator.vibrate (through window.sbVibrate, see
// tools/web/shell/game.js), where the browser has it.
#pragma once

#include "engine/haptics/Haptics.h"

namespace sb {

Haptics::Motor browserVibrationMotor();

} // namespace sb
