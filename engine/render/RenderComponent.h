// Base of the scene components the RenderSystem reads each frame (renderers,
// line strips, circle outlines, world texts, the light, mesh holders). The kind
// lets the system sort a behaviour with one cast instead of one per type.
// Components overriding no engine call cost nothing in the frame's lists.
#pragma once

#include "engine/core/Behaviour.h"

#include <cstdint>

namespace sb {

class RenderComponent : public Behaviour {
public:
    enum class Kind : uint8_t { MeshFilter, Renderer, LineStrip, CircleOutline, WorldText, Light };

    Kind renderKind() const { return kind_; }
    DrawRole drawRole() const override { return DrawRole::Render; }

protected:
    explicit RenderComponent(Kind kind) : kind_(kind) {}

private:
    Kind kind_;
};

} // namespace sb
