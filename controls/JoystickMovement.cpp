#include "controls/JoystickMovement.h"

#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics2d/RigidBody2D.h"
#include "engine/ui/ScreenJoystick.h"

#include <cmath>

namespace sb {

SB_REGISTER(JoystickMovement, Behaviour) {
    t.field("speed", &JoystickMovement::speed, "world units per second at full deflection (2D body only)")
        .field("turnRate", &JoystickMovement::turnRate, "smoothing time of the turn, seconds")
        .field("angleOffset", &JoystickMovement::angleOffset,
               "degrees added to the facing of a pushed stick (180: turn away from it)");
}

void JoystickMovement::onStart() {
    joyStick = scene().findObjectOfType<ScreenJoystick>();
    rb = object().getComponent<RigidBody2D>();
    if (!joyStick) fieldError("joyStick", "the scene has no ScreenJoystick; the object does not turn");
}

void JoystickMovement::onUpdate() {
    if (input().pointerDown()) {
        isPressed = true;
    } else if (input().pointerUp()) {
        isPressed = false;
        if (RigidBody2D* body = rb.get()) body->setVelocity({0, 0});
    }
}

void JoystickMovement::onPhysicsStep() {
    ScreenJoystick* stick = joyStick.get();
    if (!isPressed || !stick) return;
    const float h = stick->horizontal(), v = stick->vertical();
    // Measured from straight up, positive to the right; the object turns the other
    // way about Z, so a push to the right faces -90 and straight down ±180.
    // A centred stick stands the object upright whatever the offset: a level that turns
    // its object away from the stick keeps its rest pose while the finger is elsewhere.
    const float target = h == 0 && v == 0 ? 0 : std::atan2(h, v) * -kRadToDeg + angleOffset;
    const Vec3 e = transform().eulerAngles();
    const float z = dampedApproachAngle(e.z, target, vel, turnRate, kUnlimited, time().deltaTime);
    transform().setEulerAngles({e.x, e.y, z});
    if (RigidBody2D* body = rb.get()) body->setVelocity(Vec2{h, v} * speed);
}

} // namespace sb
