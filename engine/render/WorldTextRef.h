// A text in the world, centred on its object's position and facing the
// camera, drawn after the world's meshes. Drawn while enabled and its object
// is active; an empty text draws nothing.
//
// Scene data: {"type": "WorldTextRef", "fields": {"text": "Rival", "size": 0.5,
//   "color": [1, 1, 1, 1], "bold": false, "offset": [0, 1, 0]}}
#pragma once

#include "engine/render/RenderComponent.h"

#include <string>

namespace sb {

class WorldTextRef : public RenderComponent {
public:
    std::string text; // UTF-8
    float size = 1;   // em height, world units
    ColorRgba color{1, 1, 1, 1};
    bool bold = false;
    Vec3 offset; // added to the object's world position, world units

    WorldTextRef() : RenderComponent(Kind::WorldText) {}

    // Checks the scene values; a negative size is logged and drawn as 0.
    void onCreate() override;
};

} // namespace sb
