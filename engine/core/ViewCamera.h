// A camera: perspective or orthographic, converting between world points and
// screen points (pixels from the bottom-left corner, plus a depth in world
// units in front of the camera along its view axis). The main camera is the
// first enabled camera marked `isMain` on an active object, in scene order,
// looked up at each use.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

struct Ray {
    Vec3 origin;
    Vec3 direction; // unit length
};

class ViewCamera : public Behaviour {
public:
    bool orthographic = false;                   // orthographic instead of perspective projection
    float fieldOfView = 60;                      // vertical field of view, degrees (perspective)
    float orthographicSize = 5;                  // half the view height, world units (orthographic)
    float nearClip = 0.3f;                       // world units
    float farClip = 1000;                        // world units
    float aspect = 0;                            // width / height; 0 follows the screen
    ColorRgba clearColor{0.45f, 0.7f, 0.95f, 1}; // background
    bool isMain = false;                         // the scene's main camera (draws the frame, converts the pointer)

    // The main camera of `scene`, or nullptr. Callers use it every frame: a running
    // scene answers from its list of created cameras, without a walk.
    static ViewCamera* main(const Scene& scene);

    float aspectRatio() const;
    Vec3 worldToScreen(Vec3 world) const;
    // `screen.z` is the depth in front of the camera.
    Vec3 screenToWorld(Vec3 screen) const;
    Ray screenPointToRay(Vec2 screen) const;
    // World-to-view (left-handed view space, +Z forward) and projection to OpenGL clip space.
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix() const;

    Tracked trackedKind() const override { return Tracked::Camera; }
    DrawRole drawRole() const override { return DrawRole::Camera; }

private:
    Vec2 screen() const;
};

} // namespace sb
