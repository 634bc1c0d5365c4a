// The item button of the bomb level: a press on its interface element creates a
// copy of `itemPrefab` at the world origin and, when the copy drags with the
// finger, hands it to the finger at once, so that the item follows the press
// that made it; then OnPressEvent is raised.
#pragma once

#include "engine/core/EventList.h"
#include "engine/ui/UiPressTarget.h"

namespace sb {

class Moxa_ItemButton : public UiPressTarget {
public:
    Ref<SceneObject> itemPrefab; // template of the item made on each press
    EventList OnPressEvent;      // raised after the item has been made

    // The pointer went down on the element: make the item, select it, raise the event.
    void pressBegan(Vec2 screenPoint) override;
};

} // namespace sb
