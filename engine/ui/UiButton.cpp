/*
 * Tracks a press through pressed_ and raises the press and click events.
 */
#include "engine/ui/UiButton.h"

namespace sb {

SB_REGISTER(UiButton, UiPressTarget) {
    t.field("interactable", &UiButton::interactable, "false: presses are taken, nothing is raised")
        .field("onClick", &UiButton::onClick, "raised by a completed click")
        .field("onPress", &UiButton::onPress, "raised when a press begins on it");
}

void UiButton::onDisable() { pressed_ = false; }

void UiButton::pressBegan(Vec2) {
    pressed_ = true;
    if (interactable) onPress.invoke();
}

void UiButton::pressEnded(Vec2, bool releasedOver) {
    // Cleared before onClick runs, so its handlers already see isPressed() false; a press dropped
    // by onDisable() ends here without a click.
    bool wasPressed = pressed_;
    pressed_ = false;
    if (wasPressed && releasedOver && interactable) onClick.invoke();
}

} // namespace sb
