/*
 * Forwards the press on an interface element to its scene-bound event list.
 */
#include "ui/OnImageClick.h"

namespace sb {

SB_REGISTER(OnImageClick, Behaviour) {
    t.field("onClick", &OnImageClick::onClick, "raised by the press itself, not by a completed click");
}

void OnImageClick::pressBegan(Vec2) { onClick.invoke(); }

} // namespace sb
