/*
 * Chooses the main camera of a scene and converts points between world and screen for both
 * projections. worldToScreen and screenToWorld mirror each other's arithmetic through normalized
 * coordinates from -1 to 1, and share the screen size and aspect ratio. screenPointToRay builds on
 * screenToWorld.
 */
#include "engine/core/ViewCamera.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace sb {

SB_REGISTER(ViewCamera, Behaviour) {
    t.field("orthographic", &ViewCamera::orthographic, "orthographic instead of perspective projection")
        .field("fieldOfView", &ViewCamera::fieldOfView, "vertical field of view, degrees (perspective)")
        .field("orthographicSize", &ViewCamera::orthographicSize, "half the view height, world units (orthographic)")
        .field("nearClip", &ViewCamera::nearClip, "world units")
        .field("farClip", &ViewCamera::farClip, "world units")
        .field("aspect", &ViewCamera::aspect, "width / height; 0 follows the screen")
        .field("clearColor", &ViewCamera::clearColor, "background")
        .field("isMain", &ViewCamera::isMain, "the scene's main camera (draws the frame, converts the pointer)");
}

ViewCamera* ViewCamera::main(const Scene& scene) {
    ViewCamera* found = nullptr;
    if (scene.running()) {
        // The scene keeps its created cameras: the first usable one in scene order.
        for (Behaviour* b : scene.tracked(Tracked::Camera)) {
            auto* c = static_cast<ViewCamera*>(b);
            const SceneObject& o = c->object();
            if (!c->isMain || !c->enabled() || !o.isVisible()) continue;
            // Of two cameras on one object the first attached one counts.
            if (found && (&found->object() == &o ? false : scene.comesBefore(found->object(), o))) continue;
            // Both cameras sit on one object, so its behaviour list decides, not the tracked
            // order. If the list holds A then B but B was found first, the loop meets A first and
            // switches to it.
            if (found && &found->object() == &o) {
                for (auto& other : o.behaviours())
                    if (other.get() == found || other.get() == c) {
                        found = static_cast<ViewCamera*>(other.get());
                        break;
                    }
                continue;
            }
            found = c;
        }
        return found;
    }
    scene.forEachObject(
        [&](SceneObject& o) {
            // The walk goes on after a match, so later objects return at once and the first match
            // stands.
            if (found) return;
            for (auto& b : o.behaviours())
                if (auto* c = dynamic_cast<ViewCamera*>(b.get()); c && c->isMain && c->enabled() && !found) found = c;
        },
        false);
    return found;
}

Vec2 ViewCamera::screen() const {
    if (object().scene() && object().scene()->hasEngine()) return object().scene()->engine().screenSize();
    // Without an engine a portrait size stands in, giving an aspect ratio of 0.5625.
    return {1080, 1920};
}

float ViewCamera::aspectRatio() const {
    if (aspect > 0) return aspect;
    Vec2 s = screen();
    return s.y > 0 ? s.x / s.y : 1;
}

Mat4 ViewCamera::viewMatrix() const {
    // The scale is fixed at one, so scaling the camera's object does not stretch the view;
    // worldToScreen ignores it too.
    return Mat4::trs(transform().position(), transform().rotation(), Vec3::one()).inverse();
}

Mat4 ViewCamera::projectionMatrix() const {
    if (orthographic) return Mat4::orthographic(orthographicSize, aspectRatio(), nearClip, farClip);
    return Mat4::perspective(fieldOfView, aspectRatio(), nearClip, farClip);
}

// Example: orthographic size 5 on a 1080 by 1920 screen, with a point 2.5 units above the view
// axis. ny is 0.5, so y is 1.5 * 0.5 * 1920 = 1440, and x stays at the centre, 540.
Vec3 ViewCamera::worldToScreen(Vec3 world) const {
    Vec3 local = transform().rotation().inverse() * (world - transform().position());
    Vec2 s = screen();
    float a = aspectRatio();
    float nx, ny;
    if (orthographic) {
        nx = local.x / (orthographicSize * a);
        ny = local.y / orthographicSize;
    } else {
        float t = std::tan(fieldOfView * kDegToRad * 0.5f);
        // Keeps the division finite near the camera's plane. Points behind the camera keep a
        // negative z, which mirrors their x and y, so callers must check the returned depth.
        float z = std::fabs(local.z) < 1e-6f ? 1e-6f : local.z;
        nx = local.x / (z * t * a);
        ny = local.y / (z * t);
    }
    return {(nx + 1) * 0.5f * s.x, (ny + 1) * 0.5f * s.y, local.z};
}

Vec3 ViewCamera::screenToWorld(Vec3 p) const {
    Vec2 s = screen();
    float a = aspectRatio();
    float nx = p.x / s.x * 2 - 1, ny = p.y / s.y * 2 - 1;
    Vec3 local;
    if (orthographic) {
        local = {nx * orthographicSize * a, ny * orthographicSize, p.z};
    } else {
        float t = std::tan(fieldOfView * kDegToRad * 0.5f);
        // The offset grows with depth, so at depth 0 every pixel lands on the camera's position.
        local = {nx * p.z * t * a, ny * p.z * t, p.z};
    }
    return transform().position() + transform().rotation() * local;
}

Ray ViewCamera::screenPointToRay(Vec2 p) const {
    if (orthographic) {
        // Orthographic rays are parallel and start on the near plane under the pixel; perspective
        // rays start at the camera itself and pass through the pixel's point at depth 1.
        Vec3 o = screenToWorld({p.x, p.y, nearClip});
        return {o, transform().forward()};
    }
    Vec3 a = transform().position();
    Vec3 b = screenToWorld({p.x, p.y, 1});
    return {a, (b - a).normalized()};
}

} // namespace sb
