#include "controls/JoystickMovement2D.h"

#include "controls/PointerControls.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/core/ViewCamera.h"
#include "engine/render/RendererRef.h"

#include <algorithm>
#include <cmath>

namespace sb {

SB_REGISTER(JoystickMovement2D, Behaviour) {
    t.field("player", &JoystickMovement2D::player, "what is moved")
        .required()
        .field("speed", &JoystickMovement2D::speed, "world units per second at full deflection")
        .field("enableVisual", &JoystickMovement2D::enableVisual, "show the ring and the knob")
        .field("circle", &JoystickMovement2D::circle, "the knob's object")
        .field("outerCircle", &JoystickMovement2D::outerCircle, "the ring's object")
        .field("clampToBounds", &JoystickMovement2D::clampToBounds,
               "keep the player's world position within boundsMin..boundsMax")
        .field("boundsMin", &JoystickMovement2D::boundsMin, "lowest world x, y, z the player may reach")
        .field("boundsMax", &JoystickMovement2D::boundsMax, "highest world x, y, z the player may reach");
}

// The finger's point on the world plane Z = 0, where the ring and the knob are
// drawn: the camera's ray through the pointer, met with that plane. False when
// there is no main camera or the ray runs along the plane or away from it.
bool JoystickMovement2D::fingerPoint(Vec2& out) {
    ViewCamera* cam = mainCameraFor(*this, "pointA", "the joystick does nothing");
    if (!cam) return false;
    const Vec3 p = input().pointerPosition();
    const Ray ray = cam->screenPointToRay({p.x, p.y});
    if (std::fabs(ray.direction.z) < 1e-6f) return false;
    const float t = -ray.origin.z / ray.direction.z;
    if (t < 0) return false;
    const Vec3 hit = ray.origin + ray.direction * t;
    out = {hit.x, hit.y};
    return true;
}

void JoystickMovement2D::onUpdate() {
    Input& in = input();
    if (in.pointerDown() && fingerPoint(pointA)) {
        pointB = pointA;
        if (enableVisual) {
            if (SceneTransform* knob = circle.get()) knob->setPosition({pointA.x, pointA.y, 0});
            if (SceneTransform* ring = outerCircle.get()) ring->setPosition({pointA.x, pointA.y, 0});
            showVisual(true);
        }
    }
    // A frame whose finger has no point on the plane (no camera, a ray along the
    // plane) moves nothing, rather than moving by a stale offset.
    touchStart = in.pointerHeld() && fingerPoint(pointB);
}

void JoystickMovement2D::onPhysicsStep() {
    if (touchStart) {
        Vec2 c = pointB - pointA;
        if (c.length() > 1) c = c.normalized();
        moveCharacter(c);
        if (enableVisual)
            if (SceneTransform* knob = circle.get()) knob->setPosition({pointA.x + c.x, pointA.y + c.y, 0});
    } else if (enableVisual) {
        showVisual(false);
    }
}

// Along the player's own axes: its rotation applies.
void JoystickMovement2D::moveCharacter(Vec2 direction) {
    SceneTransform* p = player.get();
    if (!p) {
        fieldErrorOnce("player", "no object to move; the joystick moves nothing");
        return;
    }
    const Vec3 step = p->transformDirection(Vec3{direction.x, direction.y, 0} * (speed * time().deltaTime));
    Vec3 to = p->position() + step;
    if (clampToBounds) {
        if (boundsMin.x > boundsMax.x || boundsMin.y > boundsMax.y || boundsMin.z > boundsMax.z) {
            fieldErrorOnce("boundsMin", "is above boundsMax on some axis; the player is not held");
        } else {
            to = {std::clamp(to.x, boundsMin.x, boundsMax.x), std::clamp(to.y, boundsMin.y, boundsMax.y),
                  std::clamp(to.z, boundsMin.z, boundsMax.z)};
        }
    }
    // Held against the bounds it does not move, and its transform is left as it is:
    // what reads the transform's changed flag (a hole cutting the ground again) sees no move.
    if (to != p->position()) p->setPosition(to);
}

void JoystickMovement2D::showVisual(bool on) {
    if (RendererRef* r = rendererOf(circle, "circle")) r->setEnabled(on);
    if (RendererRef* r = rendererOf(outerCircle, "outerCircle")) r->setEnabled(on);
}

// The ring and the knob are drawn by a RendererRef on their objects (a flat mesh
// with the sprite as its material): its enabled switch shows and hides them.
RendererRef* JoystickMovement2D::rendererOf(const Ref<SceneTransform>& t, const char* field) {
    RendererRef* r = t ? t->object().getComponent<RendererRef>() : nullptr;
    if (!r)
        fieldErrorOnce(field, t ? "the object has no RendererRef to show or hide"
                                : "enableVisual is on but no object is set; nothing is shown");
    return r;
}

} // namespace sb
