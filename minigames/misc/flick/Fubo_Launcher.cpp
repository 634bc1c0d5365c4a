/*
 * Sends the ball off along a flick and brings it back to the tee. Launch sets the velocity,
 * switches the flick player off, raises onLaunched and schedules the return; placeOnTee undoes
 * this by switching the player on and stopping the ball at teePosition. At most one return is
 * pending, held in pendingReturn_, whether Launch or the level asked for it.
 */
#include "minigames/misc/flick/Fubo_Launcher.h"

#include "engine/physics/RigidBody3D.h"
#include "minigames/misc/flick/Fubo_Player.h"

namespace sb {

SB_REGISTER(Fubo_Launcher, Behaviour) {
    t.field("ball", &Fubo_Launcher::ball, "the flicked ball's body")
        .field("player", &Fubo_Launcher::player, "the ball's flick player, off while the ball is in play (optional)")
        .field("tee", &Fubo_Launcher::tee,
               "where the ball waits for a flick (its position on the first frame when empty)")
        .field("power", &Fubo_Launcher::power, "launch speed along the flick, units/s")
        .field("lift", &Fubo_Launcher::lift, "upward launch speed, units/s")
        .field("minTravel", &Fubo_Launcher::minTravel, "shorter flicks (world units) launch straight ahead (+Z)")
        .field("returnDelay", &Fubo_Launcher::returnDelay,
               "seconds of game time from a launch to the ball's return to the tee")
        .field("onLaunched", &Fubo_Launcher::onLaunched, "raised after each launch (count it, buzz, play a sound)")
        .op("Launch", &Fubo_Launcher::Launch)
        .op("ReturnBall", &Fubo_Launcher::ReturnBall);
}

void Fubo_Launcher::onStart() {
    // Read once: a tee moved later does not move the return point.
    if (SceneTransform* t = tee.get()) teePosition = t->position();
    else if (RigidBody3D* b = ball.get()) teePosition = b->transform().position();
}

void Fubo_Launcher::Launch(Vec3 startPosition) {
    RigidBody3D* body = ball.get();
    if (!body) {
        fieldErrorOnce("ball", "no ball body is set; the flick launches nothing");
        return;
    }
    Vec3 along = body->transform().position() - startPosition;
    // Height is left to `lift`. A flick from (0, 0, 0) to (3, 1, 4) becomes (3, 0, 4) with length
    // 5, so the direction is (0.6, 0, 0.8) and the defaults give a velocity of (8.4, 2, 11.2).
    along.y = 0;
    const Vec3 direction = along.length() < minTravel ? Vec3::forward() : along.normalized();
    body->setVelocity(direction * power + Vec3::up() * lift);
    ++launches;
    if (Fubo_Player* p = player.get()) p->setEnabled(false);
    onLaunched.invoke();
    ReturnBall(returnDelay);
}

void Fubo_Launcher::ReturnBall(float delay) {
    // The earlier return must be stopped first: if a goal brings the ball back after 1 s, the
    // launch's own 3 s return would otherwise still fire and pull the ball out of the next flick.
    pendingReturn_.stop();
    if (delay <= 0) {
        placeOnTee();
        return;
    }
    pendingReturn_ = startSequence(returnAfter(delay));
}

Task Fubo_Launcher::returnAfter(float delay) {
    co_await WaitSeconds{delay};
    placeOnTee();
}

void Fubo_Launcher::placeOnTee() {
    // Comes before the body check, so the player is switched on again even if the ball is gone.
    if (Fubo_Player* p = player.get()) p->setEnabled(true);
    RigidBody3D* body = ball.get();
    if (!body) return;
    body->setPosition(teePosition);
    body->setRotation(Quat::identity());
    // Without clearing both velocities the ball would leave the tee with the motion it had in
    // play.
    body->setVelocity(Vec3::zero());
    body->setAngularVelocity(Vec3::zero());
}

} // namespace sb
