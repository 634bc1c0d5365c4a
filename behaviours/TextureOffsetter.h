// Scrolls the main texture of every material of its object's renderer (the
// renderer's own copies, so others sharing a material stay still): each frame
// the offset moves on by frame time × (scrollX, scrollY), kept within 0..1 so
// that a long session loses no precision.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class RendererRef;

class TextureOffsetter : public Behaviour {
public:
    float scrollX = 0; // horizontal scroll, texture widths per second
    float scrollY = 0; // vertical scroll, texture heights per second

    // Every frame: one frame's worth of scrolling.
    void onUpdate() override;

private:
    bool warnedRenderer_ = false;
};

} // namespace sb
