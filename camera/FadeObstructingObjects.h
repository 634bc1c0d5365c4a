// On the camera: makes a platform that stands between the camera and the player
// see-through, and makes every faded platform opaque again as soon as the view
// ray meets something else first. At most one platform is faded per frame.
#pragma once

#include "engine/core/Behaviour.h"

#include <vector>

namespace sb {

class RendererRef;

class FadeObstructingObjects : public Behaviour {
public:
    // Opacity a faded platform's "_BaseColor" is given.
    static constexpr float kFadedAlpha = 0.3f;

    // Run-time state (not scene data).
    Ref<SceneObject> player;                     // the object tagged "Player", looked up on the first frame
    std::vector<Ref<RendererRef>> changedMeshes; // renderers made see-through, each once; never removed

    // First frame: finds the player and starts an empty list.
    void onStart() override;
    // Every frame: casts a ray from the camera through the player and beyond, and fades
    // or restores along it (see the header comment).
    void onUpdate() override;

private:
    void fade(SceneObject& platform);
    void restoreAll();
    static void setAlpha(RendererRef& renderer, float alpha);
};

} // namespace sb
