/*
 * Assembles the test humanoid from small helpers: one makes an object with a body, another adds a
 * box to it, and two more join it to the part above. buildRig works from the hips outwards,
 * because each joint looks up the body of a parent that must already exist. It then gives the root
 * its clips, states and layer, and finally the blender. The animation curves find their targets by
 * object path, so renaming a part means changing those paths too.
 */
#include "tests/engine/ragdoll/RagdollRig.h"

#include "engine/anim/AnimController.h"
#include "engine/physics/BallJoint3D.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/HingeJoint3D.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/physics/SphereShape.h"

#include <vector>

namespace sb::ragtest {

namespace {

// The result has a body but no collider; the caller adds the shape, as boxPart does with a box and
// the head with a sphere. parent must not be null.
SceneObject* part(Scene& scene, SceneObject* parent, const std::string& name, Vec3 local, float mass) {
    SceneObject* o = scene.createObject(name, &parent->transform());
    o->transform().setLocalPosition(local);
    auto* rb = o->addComponent<RigidBody3D>();
    rb->mass = mass;
    rb->angularDrag = 0.5f;
    return o;
}

SceneObject* boxPart(Scene& scene, SceneObject* parent, const std::string& name, Vec3 local, Vec3 size, float mass) {
    SceneObject* o = part(scene, parent, name, local, mass);
    o->addComponent<BoxShape>()->size = size;
    return o;
}

// The anchor is in the space of o, the lower end of the pair. For the spine, 0.3 above the hips,
// an anchor of -0.2 lands 0.1 above the hips' centre, exactly on the top face of their 0.2 high
// box.
void ball(SceneObject* o, SceneObject* to, Vec3 anchor, float swing, float twist) {
    auto* j = o->addComponent<BallJoint3D>();
    j->connectedBody = to->getComponent<RigidBody3D>();
    j->anchor = anchor;
    j->useLimits = true;
    // Y is the long direction of the limb boxes, so swing tilts the limb and twist turns it about
    // its own length.
    j->twistAxis = {0, 1, 0};
    j->swingLimit = swing;
    j->twistLimit = twist;
}

// The axis is X for elbows and knees alike; the sign of the range decides which way they fold,
// -120 to 0 for an elbow and 0 to 130 for a knee.
void hinge(SceneObject* o, SceneObject* to, Vec3 anchor, float lo, float hi) {
    auto* j = o->addComponent<HingeJoint3D>();
    j->connectedBody = to->getComponent<RigidBody3D>();
    j->anchor = anchor;
    j->axis = {1, 0, 0};
    j->useLimits = true;
    j->minAngle = lo;
    j->maxAngle = hi;
}

// component picks the axis, 0 for X up to 2 for Z. Keys are joined by straight lines: -10 at 0 and
// -30 at 0.5 give -20 at 0.25.
AnimCurveBinding curve(std::string path, AnimTarget target, int component, std::vector<CurveKey> keys) {
    AnimCurveBinding b;
    b.path = std::move(path);
    b.target = target;
    b.component = component;
    b.curve = Curve(std::move(keys), CurveInterpolation::Linear);
    return b;
}

} // namespace

RagdollBlender* buildRig(Scene& scene, const std::string& name, Vec3 position, float blendTime) {
    SceneObject* root = scene.createObject(name);
    root->transform().setPosition(position);

    SceneObject* hips = boxPart(scene, root, "Hips", {0, kRigHipsHeight, 0}, {0.34f, 0.2f, 0.2f}, 2);
    SceneObject* spine = boxPart(scene, hips, "Spine", {0, 0.3f, 0}, {0.34f, 0.4f, 0.2f}, 2);
    ball(spine, hips, {0, -0.2f, 0}, 30, 20);
    SceneObject* head = part(scene, spine, "Head", {0, 0.38f, 0}, 1);
    head->addComponent<SphereShape>()->radius = 0.15f;
    ball(head, spine, {0, -0.15f, 0}, 40, 40);
    // Runs twice, with -1 for the left side and 1 for the right, so the sign mirrors the X
    // offsets.
    for (int side = -1; side <= 1; side += 2) {
        const std::string s = side < 0 ? "L" : "R";
        const float x = 0.25f * float(side);
        SceneObject* upperArm = boxPart(scene, spine, "UpperArm" + s, {x, 0.0f, 0}, {0.1f, 0.3f, 0.1f}, 1);
        ball(upperArm, spine, {0, 0.15f, 0}, 80, 45);
        SceneObject* lowerArm = boxPart(scene, upperArm, "LowerArm" + s, {0, -0.3f, 0}, {0.09f, 0.28f, 0.09f}, 1);
        hinge(lowerArm, upperArm, {0, 0.15f, 0}, -120, 0);
        SceneObject* upperLeg =
            boxPart(scene, hips, "UpperLeg" + s, {0.1f * float(side), -0.3f, 0}, {0.14f, 0.4f, 0.14f}, 1.5f);
        ball(upperLeg, hips, {0, 0.2f, 0}, 60, 20);
        // The heights add up to a standing figure: 0.92 - 0.3 - 0.4 puts this centre at 0.22, and
        // half of its 0.4 length leaves the lower end 0.02 above the ground.
        SceneObject* lowerLeg = boxPart(scene, upperLeg, "LowerLeg" + s, {0, -0.4f, 0}, {0.12f, 0.4f, 0.12f}, 1.2f);
        hinge(lowerLeg, upperLeg, {0, 0.2f, 0}, 0, 130);
    }

    auto* anim = root->addComponent<AnimController>();
    AnimClip idle;
    idle.name = "Idle";
    idle.length = 1;
    idle.loop = true;
    // The first and last keys are equal, so the loop closes without a jump, and the arms mirror
    // each other through opposite signs.
    idle.curves = {curve("Hips/Spine/UpperArmL", AnimTarget::Rotation, 2, {{0, -10}, {0.5f, -30}, {1, -10}}),
                   curve("Hips/Spine/UpperArmR", AnimTarget::Rotation, 2, {{0, 10}, {0.5f, 30}, {1, 10}}),
                   curve("Hips", AnimTarget::Position, 1,
                         {{0, kRigHipsHeight}, {0.5f, kRigHipsHeight - 0.03f}, {1, kRigHipsHeight}})};
    AnimClip getUp;
    // The clip's name differs from that of its state on purpose of lookup: the blender is given
    // the state name "GetUp", and the state refers to this clip.
    getUp.name = "GetUp_Clip";
    getUp.length = 1;
    getUp.curves = {curve("Hips", AnimTarget::Position, 1, {{0, kRigGetUpHipsHeight}, {1, kRigHipsHeight}}),
                    curve("Hips", AnimTarget::Rotation, 0, {{0, -85}, {1, 0}}),
                    curve("Hips/UpperLegL", AnimTarget::Rotation, 0, {{0, 0}, {0.5f, -60}, {1, 0}}),
                    curve("Hips/UpperLegR", AnimTarget::Rotation, 0, {{0, 0}, {0.5f, -60}, {1, 0}})};
    anim->clips = {idle, getUp};
    AnimState idleState;
    idleState.name = "Idle";
    idleState.clip = "Idle";
    AnimState getUpState;
    getUpState.name = "GetUp";
    getUpState.clip = "GetUp_Clip";
    AnimTransition back;
    back.to = "Idle";
    back.hasExitTime = true;
    // The clip lasts one second, so an exit time of 1 is its end.
    back.exitTime = 1;
    getUpState.transitions = {back};
    AnimLayer base;
    base.name = "Base";
    // The idle has no transition of its own, so the get-up state is entered only when something
    // asks for it by name.
    base.defaultState = "Idle";
    base.states = {idleState, getUpState};
    anim->layers = {base};

    auto* blender = root->addComponent<RagdollBlender>();
    blender->getUpState = "GetUp";
    blender->blendTime = blendTime;
    blender->hips = hips->getComponent<RigidBody3D>();
    return blender;
}

} // namespace sb::ragtest
