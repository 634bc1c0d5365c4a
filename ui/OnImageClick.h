// An interface element that raises an event as soon as the pointer goes down on it.
#pragma once

#include "engine/core/EventList.h"
#include "engine/ui/UiPressTarget.h"

namespace sb {

class OnImageClick : public UiPressTarget {
public:
    // Scene data, in registration order.
    EventList onClick; // raised by the press itself, not by a completed click

    void pressBegan(Vec2 screenPoint) override;
};

} // namespace sb
