/*
 * Moves the press through a cycle of Ready, Down, Hold and Up, advanced in the physics step. Drop
 * only changes the phase and raises onDrop; the motion itself follows in onPhysicsStep through
 * moveTo. The position is always worked out from top_ and offset_, so the press returns to its
 * starting height without adding up errors. onStart has to record top_ and accept the settings
 * before a drop can begin.
 */
#include "minigames/misc/crush/Jolvex_Press.h"

#include "engine/core/Time.h"
#include "engine/physics/RigidBody3D.h"

#include <algorithm>
#include <cmath>

namespace sb {

SB_REGISTER(Jolvex_Press, Behaviour) {
    t.field("stroke", &Jolvex_Press::stroke, atLeast(0), "world units it goes down")
        .field("dropSpeed", &Jolvex_Press::dropSpeed, above(0), "world units per second on the way down")
        .field("holdTime", &Jolvex_Press::holdTime, "seconds it stays down")
        .field("liftSpeed", &Jolvex_Press::liftSpeed, above(0), "world units per second on the way up")
        .field("onDrop", &Jolvex_Press::onDrop, "a drop starts (sound, haptics)")
        .field("onLifted", &Jolvex_Press::onLifted, "back at the top, ready again")
        .op("Drop", &Jolvex_Press::Drop);
}

void Jolvex_Press::onStart() {
    top_ = transform().position();
    // A drop that would never end (a NaN, a speed of zero) is refused whole.
    if (!(stroke >= 0 && std::isfinite(stroke))) fieldError("stroke", "must be a number from 0 up: the press stays");
    else if (!(dropSpeed > 0 && std::isfinite(dropSpeed))) fieldError("dropSpeed", "must be positive: the press stays");
    else if (!(liftSpeed > 0 && std::isfinite(liftSpeed))) fieldError("liftSpeed", "must be positive: the press stays");
    else if (!std::isfinite(holdTime)) fieldError("holdTime", "must be a number: the press stays");
    else usable_ = true;
    body = object().getComponent<RigidBody3D>();
    if (!body) fieldError("body", "the press has no RigidBody3D: it moves without pushing anything");
    else if (!body->isKinematic) fieldError("body", "the press's RigidBody3D is not kinematic: physics will move it");
}

void Jolvex_Press::onPointerDown() { Drop(); }

void Jolvex_Press::Drop() {
    if (phase != Phase::Ready || !started() || !usable_) return;
    // Set before the event, so a listener that calls Drop again is ignored.
    phase = Phase::Down;
    onDrop.invoke();
}

void Jolvex_Press::moveTo(float offset) {
    offset_ = offset;
    const Vec3 at = top_ - Vec3{0, offset_, 0};
    if (RigidBody3D* b = body.get()) b->movePosition(at);
    else transform().setPosition(at);
}

void Jolvex_Press::onPhysicsStep() {
    const float dt = time().fixedDeltaTime;
    switch (phase) {
    case Phase::Ready:
        return;
    case Phase::Down:
        // Clamped to land exactly on `stroke`: with a stroke of 2, speed 16 and steps of 0.02 s,
        // it sinks 0.32 a step, reaches 1.92 after six and stops at 2 on the seventh.
        moveTo(std::min(stroke, offset_ + dropSpeed * dt));
        if (offset_ >= stroke) {
            phase = Phase::Hold;
            held_ = 0;
        }
        return;
    case Phase::Hold:
        held_ += dt;
        // A holdTime of zero or less passes on the first step of the hold.
        if (held_ >= holdTime) phase = Phase::Up;
        return;
    case Phase::Up:
        moveTo(std::max(0.0f, offset_ - liftSpeed * dt));
        if (offset_ <= 0) {
            // Ready before the event, so a listener of onLifted can start the next drop straight
            // away.
            phase = Phase::Ready;
            onLifted.invoke();
        }
        return;
    }
}

} // namespace sb
