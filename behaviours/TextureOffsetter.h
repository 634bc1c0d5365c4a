// Offsets the main texture of every material of its object's renderer (the
// renderer's own copies, so others sharing a material stay still). Each frame
// the offset is set to frame time × (scrollX, scrollY): it follows the length of
// the last frame and does not accumulate. With `accumulate` the offset moves on
// by that much every frame instead, so the texture scrolls steadily (kept within
// 0..1 so that a long session loses no precision); the race's water uses it.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class RendererRef;

class TextureOffsetter : public Behaviour {
public:
    float scrollX = 0;       // horizontal scroll, texture widths per second
    float scrollY = 0;       // vertical scroll, texture heights per second
    bool accumulate = false; // add each frame's offset to the last instead of setting it

    // Every frame: one frame's worth of scrolling.
    void onUpdate() override;
};

} // namespace sb
