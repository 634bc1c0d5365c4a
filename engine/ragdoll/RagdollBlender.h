// A character that is animated or a ragdoll, with one switch between the two.
//
// The character is its object's tree: every RigidBody3D below this object is a
// body part (with its colliders, and its BallJoint3D or HingeJoint3D, limits and
// all, tying it to the part above), and the AnimController on this object poses
// the parts by their transforms.
//   off (animated): the parts are kinematic and follow the animated pose; the
//       speed each part moves at is tracked every frame.
//   on: the animation stops and the parts become dynamic, each starting with the
//       velocity the animation last gave it; physics moves them from then on.
//   off again: the character object is moved to where its hips landed (onto the
//       ground below them, turned the way they face), the parts become kinematic,
//       and over `blendTime` each part is carried from where physics left it to
//       its place in the first pose of the `getUpState` animation state (what that
//       state does not animate goes back to the pose the part had on the first
//       frame); then the animation plays on from that state.
// A ragdoll that has lain still for `restTime` raises `onRest` once (scene data
// binds it to whatever gets the character up again).
// The parts never collide with each other (joined parts are kept apart by their
// joints' limits instead). Switching to the state the character is already in
// does nothing; switching on during a blend stops the blend where it is.
//
// Scene data: {"type": "RagdollBlender", "fields": {"ragdoll": false,
//   "getUpState": "GetUp", "blendTime": 0.5, "hips": 12, "restSpeed": 0.3, "restTime": 1,
//   "onRest": [{"target": 5, "behaviour": "Moxa_Ragdoll", "op": "DisableRagdoll"}]}}
// The validator checks that an AnimController on the object has the get-up state,
// that there are body parts below, and that the blend time is not negative.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"

#include <string>
#include <vector>

namespace sb {

class AnimController;
class Collider3D;
class RigidBody3D;

class RagdollBlender : public Behaviour {
public:
    bool ragdoll = false;   // the switch; true in scene data starts the character as a ragdoll
    std::string getUpState; // animation state whose first pose the parts blend back to
    float blendTime = 0.5f; // seconds from the physics pose to the get-up pose
    Ref<RigidBody3D> hips;  // part the character is placed under when it gets up; none: the first part
    float restSpeed = 0.3f; // units/s: a ragdoll whose parts are all slower than this is at rest
    float restTime = 0;     // seconds at rest before onRest is raised; 0: never raised
    EventList onRest;       // raised once per fall, when the ragdoll has lain still for restTime

    // First frame: finds the animation and the parts, keeps the parts apart, and
    // puts them in the state `ragdoll` asks for.
    void onStart() override;
    // Late per-frame call, after the animation has written this frame's pose:
    // carries a blend on and tracks each part's speed; as a ragdoll, watches for rest.
    void onLateUpdate() override;

    // The switch. True: ragdoll; false: blend back to animation.
    void setRagdoll(bool on);
    bool isRagdoll() const { return ragdoll; }
    // True from switching off until the animation has taken over again.
    bool isBlending() const { return blending_; }

    // The body parts, parents before children.
    int partCount() const { return int(parts_.size()); }
    RigidBody3D* part(int i) const;
    // Where a part blends to when getting up (world space); valid while blending.
    Vec3 getUpPosition(int i) const;

    // Operation for event bindings and animation events.
    void SetRagdoll(bool on) { setRagdoll(on); }

private:
    struct Part {
        Ref<RigidBody3D> body;
        Vec3 lastPosition;
        Quat lastRotation;
        Vec3 velocity;        // world units / s, from the animated motion
        Vec3 angularVelocity; // radians / s
        Vec3 fromPosition, toPosition;
        Quat fromRotation, toRotation;
        Vec3 restLocalPosition; // the pose on the first frame, in the parent's space
        Quat restLocalRotation;
    };

    void goRagdoll();
    void beginGetUp();
    void placeRoot(const Part& hipsPart);
    void writeBlend(float w);
    void track(float dt);
    void watchRest(float dt);

    Ref<AnimController> anim_;
    std::vector<Part> parts_;
    int hipsIndex_ = 0;
    bool blending_ = false;
    float blendElapsed_ = 0;
    float stillFor_ = 0;
    bool restRaised_ = false;
    bool getUpReported_ = false;
    bool ready_ = false;
};

} // namespace sb
