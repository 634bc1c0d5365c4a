#include "engine/ui/UiPressTarget.h"

namespace sb {

// Registered so that its subclasses' registrations find their base, and so a
// scene can give a panel a plain press target that catches its children's presses.
SB_REGISTER(UiPressTarget, Behaviour) {}

} // namespace sb
