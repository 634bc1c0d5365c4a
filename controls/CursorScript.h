// A cursor image for the finger: the interface element it sits on (with a
// UiImage) is shown under the pointer from the press, follows it while held, and
// is hidden on release wherever the pointer is. Its position is set in screen
// pixels, which puts it under the pointer on a canvas drawn over the screen.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class UiImage;
class UiRect;

class CursorScript : public Behaviour {
public:
    // First frame: the image is hidden.
    void onStart() override;
    // Down: placed under the pointer and shown; held: follows; released: hidden.
    void onUpdate() override;

private:
    void follow();

    Ref<UiImage> image_;
    Ref<UiRect> rect_;
};

} // namespace sb
