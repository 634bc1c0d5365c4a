/*
 * Turns a press on an interface element into a new item that the same finger can drag, by
 * selecting the copy's drag component and then sharing the pointer with the world.
 */
#include "minigames/misc/bomb/Moxa_ItemButton.h"

#include "controls/DragMouseToMove.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"

namespace sb {

SB_REGISTER(Moxa_ItemButton, UiPressTarget) {
    t.field("itemPrefab", &Moxa_ItemButton::itemPrefab, "template of the item made on each press")
        .field("OnPressEvent", &Moxa_ItemButton::OnPressEvent, "raised after the item has been made");
}

void Moxa_ItemButton::pressBegan(Vec2) {
    if (!itemPrefab) {
        fieldError("itemPrefab", "no item template is set; the press makes nothing");
    } else {
        SceneObject* item = scene().instantiate(*itemPrefab);
        item->transform().setPositionAndRotation({0, 0, 0}, Quat::identity());
        if (auto* drag = item->getComponent<DragMouseToMove>()) drag->SelectObject();
        // The finger goes on to drag the item: the press is the world's from here.
        input().sharePointerWithWorld();
    }
    // Raised on a press without a template too, so a listener cannot assume that an item exists.
    OnPressEvent.invoke();
}

} // namespace sb
