/*
 * Passes each press straight to onClick, ignoring where it landed.
 */
#include "ui/OnImageClick.h"

namespace sb {

SB_REGISTER(OnImageClick, Behaviour) { t.field("onClick", &OnImageClick::onClick); }

void OnImageClick::pressBegan(Vec2) { onClick.invoke(); }

} // namespace sb
