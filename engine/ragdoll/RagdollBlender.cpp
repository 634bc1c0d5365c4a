/*
 * Switches a character's parts between animation and physics and blends them back when it gets up.
 * onStart() gathers the bodies below the character and makes them kinematic, or lets them fall at
 * once. While animated, onLateUpdate() measures how the parts move, and goRagdoll() hands those
 * velocities to physics so the fall carries the motion on. beginGetUp() stores the fallen pose,
 * moves the character under its hips, reads the get-up pose and starts the blend. The
 * AnimController is off from the start of the fall until the blend ends, so the two do not write
 * the same parts.
 */
#include "engine/ragdoll/RagdollBlender.h"

#include "engine/anim/AnimController.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider3D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody3D.h"

#include <algorithm>
#include <cmath>

namespace sb {

namespace {

// The parts of a character: bodies below `root` (not on it), parents first.
void collectParts(const SceneTransform& root, std::vector<RigidBody3D*>& out) {
    // A body is added before its children are searched. writeBlend() depends on this order: moving
    // a parent part carries its children along, so they must be written after it.
    for (SceneTransform* c : root.children()) {
        if (RigidBody3D* rb = c->object().getComponent<RigidBody3D>()) out.push_back(rb);
        collectParts(*c, out);
    }
}

bool hasState(const std::vector<AnimLayer>& layers, const std::string& name) {
    for (const AnimLayer& l : layers)
        for (const AnimState& s : l.states)
            if (s.name == name) return true;
    return false;
}

// Why the character description cannot work, or "".
std::string checkRagdoll(const RagdollBlender& r) {
    // Collects the reasons into one text joined by "; ", so several faults show together. The
    // state name can be checked only with a controller, hence the early return without one.
    std::string why;
    auto add = [&why](const std::string& reason) { why += (why.empty() ? "" : "; ") + reason; };
    if (!std::isfinite(r.blendTime) || r.blendTime < 0)
        add("blendTime " + std::to_string(r.blendTime) + " must be zero or more seconds");
    std::vector<RigidBody3D*> parts;
    collectParts(r.transform(), parts);
    if (parts.empty()) add("no RigidBody3D below the character: it has no parts to switch");
    const AnimController* anim = r.object().getComponent<AnimController>();
    if (!anim) {
        add("needs an AnimController on its object to pose the parts");
        return why;
    }
    if (r.getUpState.empty()) add("getUpState is empty");
    else if (!hasState(anim->layers, r.getUpState) && !(anim->library && hasState(anim->library->layers, r.getUpState)))
        add("getUpState \"" + r.getUpState + "\" is not a state of the AnimController");
    return why;
}

// The turn from `from` to `to` as an angular velocity over `dt`.
Vec3 angularVelocityBetween(Quat from, Quat to, float dt) {
    // The turn in world axes. A quaternion and its negative are the same turn, so a negative w is
    // flipped to take the short way round. Example: 90 degrees about Z in 0.5 s gives s = 0.707
    // and an angle of 1.571, so the result is 3.14 rad/s about Z. The caller must pass a dt above
    // zero.
    Quat d = (to * from.inverse()).normalized();
    if (d.w < 0) d = {-d.x, -d.y, -d.z, -d.w};
    const float s = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // With almost no turn there is no axis to divide out; the answer is zero.
    if (s < 1e-6f) return {};
    const float angle = 2 * std::atan2(s, d.w);
    return Vec3{d.x, d.y, d.z} * (angle / (s * dt));
}

// Starts and ends with zero slope, so the parts ease in and out: 0.25 gives 0.156, 0.5 gives 0.5.
float smoothstep(float t) { return t * t * (3 - 2 * t); }

} // namespace

SB_REGISTER(RagdollBlender, Behaviour) {
    t.field("ragdoll", &RagdollBlender::ragdoll, "the switch; true in scene data starts the character as a ragdoll")
        .field("getUpState", &RagdollBlender::getUpState, "animation state whose first pose the parts blend back to")
        .field("blendTime", &RagdollBlender::blendTime, "seconds from the physics pose to the get-up pose")
        .field("hips", &RagdollBlender::hips,
               "part the character is placed under when it gets up; none: the first part")
        .field("restSpeed", &RagdollBlender::restSpeed,
               "units/s: a ragdoll whose parts are all slower than this is at rest")
        .field("restTime", &RagdollBlender::restTime, "seconds at rest before onRest is raised; 0: never raised")
        .field("onRest", &RagdollBlender::onRest, "raised once per fall, when the ragdoll has lain still for restTime")
        .op("SetRagdoll", &RagdollBlender::SetRagdoll)
        .check(&checkRagdoll);
}

RigidBody3D* RagdollBlender::part(int i) const {
    return i >= 0 && i < int(parts_.size()) ? parts_[size_t(i)].body.get() : nullptr;
}

Vec3 RagdollBlender::getUpPosition(int i) const {
    return i >= 0 && i < int(parts_.size()) ? parts_[size_t(i)].toPosition : Vec3{};
}

void RagdollBlender::onStart() {
    std::vector<RigidBody3D*> bodies;
    collectParts(transform(), bodies);
    // Leaving here keeps ready_ false, so setRagdoll() merely stores the flag and onLateUpdate()
    // does nothing.
    if (bodies.empty()) {
        fieldError("parts", "no RigidBody3D below the character; the switch does nothing");
        return;
    }
    anim_ = Ref<AnimController>(object().getComponent<AnimController>());
    if (!anim_) fieldError("anim", "no AnimController on the character; its parts keep their pose");
    if (!std::isfinite(blendTime) || blendTime < 0) {
        fieldError("blendTime", "must be zero or more seconds; using 0");
        blendTime = 0;
    }
    parts_.reserve(bodies.size());
    hipsIndex_ = 0;
    // The last pose seeds track(), so its first velocity is measured from here. The local rest
    // pose is what beginGetUp() restores under the get-up animation.
    for (RigidBody3D* rb : bodies) {
        if (rb == hips.get()) hipsIndex_ = int(parts_.size());
        Part p;
        p.body = Ref<RigidBody3D>(rb);
        p.lastPosition = rb->transform().position();
        p.lastRotation = rb->transform().rotation();
        p.restLocalPosition = rb->transform().localPosition();
        p.restLocalRotation = rb->transform().localRotation();
        parts_.push_back(p);
    }
    // The index is still 0 if the loop did not meet hips, so a mismatch here means it is not among
    // the parts.
    if (hips && hips.get() != parts_[size_t(hipsIndex_)].body.get())
        fieldError("hips", "is not one of the character's parts; using the first part");

    // Parts of one character never meet; the joints hold them together.
    if (PhysicsWorld* w = findPhysicsWorld(*this)) {
        std::vector<Collider3D*> colliders;
        object().getComponentsInChildren<Collider3D>(colliders);
        // Visits each pair once, so 4 colliders make 6 pairs; those not registered with this world
        // are left out.
        for (size_t i = 0; i < colliders.size(); ++i)
            for (size_t j = i + 1; j < colliders.size(); ++j)
                if (colliders[i]->world() == w && colliders[j]->world() == w)
                    w->ignoreCollision(*colliders[i], *colliders[j]);
    }
    ready_ = true;
    // Calls goRagdoll() directly, since setRagdoll(true) would return early with the flag already
    // set.
    if (ragdoll) goRagdoll();
    else
        for (Part& p : parts_)
            if (p.body) p.body->setKinematic(true);
}

void RagdollBlender::setRagdoll(bool on) {
    if (!ready_) {
        ragdoll = on; // taken up on the first frame
        return;
    }
    // Asking for the current state does nothing, so a second false during the blend does not
    // restart it.
    if (on == ragdoll) return;
    if (on) goRagdoll();
    else beginGetUp();
}

// May also interrupt a get-up: clearing blending_ stops the blend, and the parts fall with the
// velocities track() last measured. Resetting the rest fields lets onRest be raised again for this
// fall.
void RagdollBlender::goRagdoll() {
    ragdoll = true;
    blending_ = false;
    stillFor_ = 0;
    restRaised_ = false;
    if (anim_) anim_->setEnabled(false);
    for (Part& p : parts_) {
        if (!p.body) continue;
        p.body->setKinematic(false);
        p.body->setVelocity(p.velocity);
        p.body->setAngularVelocity(p.angularVelocity);
    }
}

// The fallen pose is stored in world space before the character moves, because moving the root
// drags the parts along.
void RagdollBlender::beginGetUp() {
    ragdoll = false;
    for (Part& p : parts_) {
        if (!p.body) continue;
        p.fromPosition = p.body->transform().position();
        p.fromRotation = p.body->transform().rotation();
        p.body->setKinematic(true);
    }
    const Part& hipsPart = parts_[size_t(hipsIndex_)];
    if (hipsPart.body) placeRoot(hipsPart);
    // Moving the character moved its parts: put them back where physics left them.
    writeBlend(0);
    // Without a usable get-up state there is nothing to blend to. The targets become the fallen
    // pose, so getUpPosition() still answers with where the parts lie, and the controller is
    // switched on at once. The error is reported once per component.
    if (!anim_ || !anim_->hasState(getUpState)) {
        if (anim_ && !getUpReported_)
            fieldError("getUpState", "\"" + getUpState + "\" is not a state of the AnimController; the parts stay put");
        getUpReported_ = true;
        for (Part& p : parts_) {
            p.toPosition = p.fromPosition;
            p.toRotation = p.fromRotation;
        }
        if (anim_) anim_->setEnabled(true);
        return;
    }
    // The get-up pose: the rest pose with the animation's first frame on top; read
    // it and put the parts back; the blend then carries them there.
    for (Part& p : parts_) {
        if (!p.body) continue;
        p.body->transform().setLocalPosition(p.restLocalPosition);
        p.body->transform().setLocalRotation(p.restLocalRotation);
    }
    anim_->play(getUpState, -1, 0);
    // Applied now, not on a later frame, because the next loop reads the resulting transforms. The
    // root already stands at its new place, so the world poses read there are the right targets.
    anim_->applyPose();
    for (Part& p : parts_) {
        if (!p.body) continue;
        p.toPosition = p.body->transform().position();
        p.toRotation = p.body->transform().rotation();
    }
    writeBlend(0);
    blending_ = true;
    blendElapsed_ = 0;
    // With no blend time the parts go straight to the get-up pose, and the controller takes over
    // without waiting for onLateUpdate().
    if (blendTime <= 0) {
        writeBlend(1);
        blending_ = false;
        anim_->setEnabled(true);
    }
}

// Stands the character under its hips, on the ground, upright. If the ray finds no ground within
// 100 units, the root keeps its own height.
void RagdollBlender::placeRoot(const Part& hipsPart) {
    SceneTransform& root = transform();
    Vec3 at = hipsPart.fromPosition;
    Vec3 place{at.x, root.position().y, at.z};
    if (PhysicsWorld* w = findPhysicsWorld(*this)) {
        // The ground below the hips: the first solid collider that is not one of ours.
        for (const RaycastHit& hit : w->raycastAll(at, Vec3{0, -1, 0}, 100, kAllLayers, QueryTriggers::Ignore)) {
            RigidBody3D* owner = hit.collider->attachedBody();
            bool own = false;
            // The test for a null owner matters: a collider without a body has none, and a part
            // whose body is gone also gives null, so comparing the two would take static ground
            // for a part.
            for (const Part& p : parts_) own = own || (owner && owner == p.body.get());
            if (own) continue;
            place.y = hit.point.y;
            break;
        }
    }
    // Facing: the way the hips' front points along the ground, or, for hips lying
    // face up or down, the way their top points.
    Quat q = hipsPart.fromRotation;
    Vec3 facing = q * Vec3::forward();
    facing.y = 0;
    // Compares a squared length, so the limit is about 0.32: the hips' front is within some 18
    // degrees of vertical, and its flattened direction says little about facing.
    if (facing.sqrLength() < 0.1f) {
        facing = q * Vec3::up();
        facing.y = 0;
    }
    // A direction too short to normalise leaves the character's present turn.
    Quat turn = facing.sqrLength() > 1e-6f ? Quat::lookRotation(facing.normalized(), Vec3::up()) : root.rotation();
    root.setPositionAndRotation(place, turn);
}

// Writes world poses, parents first. A weight of zero or less gives the stored pose exactly, which
// beginGetUp() uses to put the parts back.
void RagdollBlender::writeBlend(float w) {
    for (Part& p : parts_) {
        if (!p.body) continue;
        Vec3 pos = w <= 0 ? p.fromPosition : Vec3::lerp(p.fromPosition, p.toPosition, w);
        Quat rot = w <= 0 ? p.fromRotation : Quat::slerp(p.fromRotation, p.toRotation, w);
        p.body->transform().setPositionAndRotation(pos, rot);
    }
}

void RagdollBlender::track(float dt) {
    for (Part& p : parts_) {
        if (!p.body) continue;
        const SceneTransform& t = p.body->transform();
        Vec3 pos = t.position();
        Quat rot = t.rotation();
        // A frame with no time passed keeps the last velocities and avoids dividing by zero.
        // Otherwise a part that moved 0.1 units in 0.02 s gets 5 units/s.
        if (dt > 0) {
            p.velocity = (pos - p.lastPosition) * (1 / dt);
            p.angularVelocity = angularVelocityBetween(p.lastRotation, rot, dt);
        }
        p.lastPosition = pos;
        p.lastRotation = rot;
    }
}

// The fastest part decides, and one frame at or above restSpeed starts the count again. With
// restTime 1 and frames of 0.25 s, the fourth still frame in a row raises onRest.
void RagdollBlender::watchRest(float dt) {
    if (restTime <= 0 || restRaised_) return;
    float fastest = 0;
    for (const Part& p : parts_)
        if (p.body) fastest = std::max(fastest, p.body->velocity().length());
    stillFor_ = fastest < restSpeed ? stillFor_ + dt : 0;
    if (stillFor_ < restTime) return;
    // Set before the call: a handler may get the character up and drop it again, and goRagdoll()'s
    // reset must not be overwritten afterwards.
    restRaised_ = true;
    onRest.invoke();
}

void RagdollBlender::onLateUpdate() {
    if (!ready_) return;
    const float dt = time().deltaTime;
    // Physics moves the parts now, so neither the blend nor track() runs. If onRest starts a
    // get-up, its blend advances from the next frame.
    if (ragdoll) {
        watchRest(dt);
        return;
    }
    if (blending_) {
        blendElapsed_ += dt;
        const float t = blendTime > 0 ? std::min(1.0f, blendElapsed_ / blendTime) : 1.0f;
        writeBlend(smoothstep(t));
        if (t >= 1) {
            blending_ = false;
            if (anim_) anim_->setEnabled(true);
        }
    }
    // Comes after the blend has been written, so the velocities describe the pose the parts really
    // have this frame.
    track(dt);
}

} // namespace sb
