/*
 * Steps a character through a list of points, with current as the index of the one being
 * approached. Each frame onUpdate first tests for arrival, moving on to the next point or handing
 * over to arriveAtEnd, and then moves by body velocity or by direct placement. Ending the walk
 * clears both canMove and the list, so another walk needs a new list as well as the switch.
 */
#include "camera/Waypoints.h"

#include "engine/anim/AnimController.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/physics/RigidBody3D.h"

namespace sb {

SB_REGISTER(Waypoints, Behaviour) {
    t.field("waypoints", &Waypoints::waypoints, "world points to visit, in order; emptied at the last one")
        .field("speed", &Waypoints::speed, atLeast(0), "world units per second")
        .field("canMove", &Waypoints::canMove, "walks while on; switched off at the end of the path")
        .field("isBridge", &Waypoints::isBridge, "the bridge variant")
        .field("endPoint", &Waypoints::endPoint, "what the character faces in the bridge variant")
        .op("FallDown", &Waypoints::FallDown);
}

namespace {
constexpr const char* kRunning = "isRunning";
constexpr const char* kHanging = "Tivra_Hanging Idle";
} // namespace

void Waypoints::onStart() {
    rb = object().getComponent<RigidBody3D>();
    anim = object().getComponentInChildren<AnimController>();
}

void Waypoints::face(Vec3 worldPoint) {
    // lookAt leaves the rotation alone when the point is where the character stands.
    transform().lookAt(worldPoint, Vec3::up());
}

void Waypoints::arriveAtEnd() {
    // The index goes back to 0 so that a list supplied later is walked from its first point.
    current = 0;
    canMove = false;
    waypoints.clear();
    AnimController* a = anim.get();
    if (a) a->setBool(kRunning, false);
    if (!isBridge) return;
    SceneTransform& t = transform();
    // Keeps the heading and removes any lean about X and Z.
    t.setLocalEulerAngles({0, t.localEulerAngles().y, 0});
    if (SceneTransform* first = t.child(0)) first->setLocalEulerAngles({90, 0, 0});
    if (a) a->play(kHanging);
}

void Waypoints::onUpdate() {
    if (!canMove) {
        // Repeated every frame while off, so this also cancels speed gained from elsewhere, and it
        // is what halts the body after arrival, since arriveAtEnd does not touch the velocity.
        if (RigidBody3D* body = rb.get()) body->setVelocity(Vec3::zero());
        return;
    }
    if (waypoints.empty()) {
        fieldErrorOnce("waypoints", "canMove is on but there is no point to walk to; the character stays");
        return;
    }
    // A list replaced mid-walk by a shorter one starts again from its first point.
    if (current < 0 || current >= int(waypoints.size())) current = 0;
    float v = speed;
    // The negated test catches NaN too. Only the local copy becomes 0, so arrival and facing are
    // still handled below.
    if (!(v >= 0) || !isFinite(v)) {
        fieldErrorOnce("speed", "must be zero or more; the character does not move");
        v = 0;
    }

    if (AnimController* a = anim.get(); a && !a->getBool(kRunning)) a->setBool(kRunning, true);

    SceneTransform& t = transform();
    const Vec3 position = t.position();
    // Tested before moving, and at most one point is passed per frame. With three points, coming
    // within WPradius of index 1 makes 2 the goal in this same frame; coming within it of index 2
    // ends the walk.
    if (Vec3::distance(position, waypoints[size_t(current)]) < WPradius) {
        if (current == int(waypoints.size()) - 1) {
            arriveAtEnd();
            // The list is empty by now, so going on would index past its end.
            return;
        }
        ++current; // middle points are passed, never stopped at
    }
    const Vec3 goal = waypoints[size_t(current)];
    const bool last = current == int(waypoints.size()) - 1;
    const float step = v * time().deltaTime;

    if (isBridge) {
        if (RigidBody3D* body = rb.get()) scene().destroy(body); // gone at the end of this frame
        // Dropping the reference at once keeps later frames from asking for the same body to be
        // destroyed again.
        rb.reset();
        t.setPosition(Vec3::moveTowards(position, goal, step));
        if (const SceneTransform* end = endPoint.get()) face(end->position());
        else fieldErrorOnce("endPoint", "the bridge walk has nothing to face; the character keeps its facing");
        return;
    }
    if (RigidBody3D* body = rb.get()) {
        // normalized() gives zero, not NaN, when the goal is where the character stands.
        body->setVelocity((goal - position).normalized() * v);
    } else {
        Vec3 scattered = goal;
        if (last) {
            Random& random = engine().random();
            // With the default spread of 5, a last point at x 20 gives goals from x 15 to 25; the
            // height is left alone.
            scattered.x += random.range(-spread, spread);
            scattered.z += random.range(-spread, spread);
        }
        t.setPosition(Vec3::moveTowards(position, scattered, step));
    }
    // Faces the real point rather than the scattered one, so the character does not turn with
    // every new random goal.
    face(goal);
}

} // namespace sb
