#include "engine/ui/UiButton.h"

namespace sb {

SB_REGISTER(UiButton, UiPressTarget) {
    t.field("interactable", &UiButton::interactable, "false: presses are taken, nothing is raised")
        .field("onClick", &UiButton::onClick, "raised by a completed click");
}

void UiButton::onDisable() { pressed_ = false; }

void UiButton::pressBegan(Vec2) { pressed_ = true; }

void UiButton::pressEnded(Vec2, bool releasedOver) {
    bool wasPressed = pressed_;
    pressed_ = false;
    if (wasPressed && releasedOver && interactable) onClick.invoke();
}

} // namespace sb
