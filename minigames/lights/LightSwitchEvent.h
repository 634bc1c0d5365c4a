// Raised by a bulb whenever it is shown on (true) or off (false). Its listeners
// take that one flag; the switches wired to the bulb count lit bulbs with it.
#pragma once

#include "engine/core/EventList.h"

namespace sb {

using LightSwitchEvent = Event<bool>;

} // namespace sb
