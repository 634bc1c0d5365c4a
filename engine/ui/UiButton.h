// A press target that raises `onClick` once when the pointer goes down on its
// element and comes back up on the same element. Releasing over another
// element, or anywhere else, cancels the click, and so does hiding or
// disabling the button while it is held. `onPress` is raised as the pointer
// goes down on it, in that frame, for what must answer a touch at once (a
// click sound, a haptic). A non-interactable button still takes presses
// (nothing under it reacts) but raises nothing.
#pragma once

#include "engine/core/EventList.h"
#include "engine/ui/UiPressTarget.h"

namespace sb {

class UiButton : public UiPressTarget {
public:
    bool interactable = true; // false: presses are taken, nothing is raised
    EventList onClick;        // raised by a completed click
    EventList onPress;        // raised when a press begins on it

    void onDisable() override;
    void pressBegan(Vec2 screenPoint) override;
    void pressEnded(Vec2 screenPoint, bool releasedOver) override;

    // Whether a press that began on this button is still held.
    bool isPressed() const { return pressed_; }

private:
    bool pressed_ = false;
};

} // namespace sb
