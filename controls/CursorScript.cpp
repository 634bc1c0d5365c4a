/*
 * The pointer's press, hold and release drive one image whose enabled flag is the only visible
 * state. onStart caches the image and the rectangle, and a missing one costs only its own half of
 * the work.
 */
#include "controls/CursorScript.h"

#include "engine/core/Input.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"

namespace sb {

SB_REGISTER(CursorScript, Behaviour) {}

void CursorScript::onStart() {
    image_ = object().getComponent<UiImage>();
    rect_ = object().getComponent<UiRect>();
    if (UiImage* img = image_.get()) img->setEnabled(false);
    else fieldError("image", "the object has no UiImage; no cursor is shown");
}

void CursorScript::onUpdate() {
    Input& in = input();
    if (in.pointerDown()) {
        // Moved before it is shown, so the image does not appear where the last drag ended.
        follow();
        if (UiImage* img = image_.get()) img->setEnabled(true);
    } else if (in.pointerHeld()) {
        follow();
    } else if (in.pointerUp()) {
        if (UiImage* img = image_.get()) img->setEnabled(false);
    }
}

void CursorScript::follow() {
    UiRect* r = rect_.get();
    UiPlacement frame;
    // Called only to learn whether a placement exists; frame is not read.
    if (r && r->placement(frame)) {
        r->setPosition(input().pointerPosition());
        return;
    }
    fieldErrorOnce("position", r ? "the element is under no canvas; the cursor is not moved"
                                 : "the object has no UiRect; the cursor is not moved");
}

} // namespace sb
