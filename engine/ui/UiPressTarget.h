// Base of the components that take whole presses of the primary pointer on an
// interface element: the press that starts on the element (or on a child that
// has no press target of its own), every frame it is held, and its release.
// A press on an element with none of these goes to the element it hit.
// All calls come from the UiSystem's pointer phase (frame step 5), to enabled
// targets on active objects; they may change the interface freely.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class UiPressTarget : public Behaviour {
public:
    // The pointer went down at `screenPoint` over this element.
    virtual void pressBegan(Vec2 screenPoint) { (void)screenPoint; }
    // Each later frame while that press is held, with the pointer where it is now.
    virtual void pressHeld(Vec2 screenPoint) { (void)screenPoint; }
    // The press ended: released at `screenPoint`; `releasedOver` when the release
    // landed on this same element. Also called with false when the element was
    // hidden or disabled while pressed.
    virtual void pressEnded(Vec2 screenPoint, bool releasedOver) {
        (void)screenPoint;
        (void)releasedOver;
    }
};

} // namespace sb
