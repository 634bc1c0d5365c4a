// The scene's one directional light: it shines along its object's forward
// axis (+Z turned by the object's rotation), with a colour and intensity, plus
// the ambient light every lit surface gets. The first enabled one on an active
// object, in scene order, is used; with none, the frame keeps a default light
// shining down and forward.
//
// Scene data: {"type": "DirectionalLightRef", "fields": {"color": [1, 0.95, 0.9],
//   "intensity": 1, "ambient": [0.3, 0.3, 0.35]}}     (rotation [50, -30, 0] on the object)
#pragma once

#include "engine/render/RenderComponent.h"

namespace sb {

class DirectionalLightRef : public RenderComponent {
public:
    ColorRgba color{1, 1, 1, 1};
    float intensity = 1;                    // multiplies the colour
    ColorRgba ambient{0.2f, 0.2f, 0.2f, 1}; // added to every lit surface, times its colour

    DirectionalLightRef() : RenderComponent(Kind::Light) {}

    // Checks the scene values; a negative intensity is logged and used as 0.
    void onCreate() override;
};

} // namespace sb
