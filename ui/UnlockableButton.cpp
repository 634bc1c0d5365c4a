/*
 * Registers the component and exposes its type to scene data, defaulting to SprayColor.
 */
#include "ui/UnlockableButton.h"

namespace sb {

SB_REGISTER(UnlockableButton, Behaviour) { t.field("type", &UnlockableButton::type, "what the button stands for"); }

} // namespace sb
