/*
 * Moves a chain of parts after a head that physics drives, and turns pointer presses into hops of
 * that head. Each frame runs the follow step first and handles input after it. AddBodyPart() and
 * Move() share bodyParts, where every entry follows the one before it, so entry 0 must be set
 * before the chain can grow. Move() also hands the head's pose on to its next call.
 */
#include "minigames/misc/runner/Gorp_Player.h"

#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/RigidBody3D.h"

#include <algorithm>
#include <string>

namespace sb {

SB_REGISTER(Gorp_Player, Behaviour) {
    t.field("jumpForce", &Gorp_Player::jumpForce, "upward velocity change per tap, units/s")
        .field("forwardForce", &Gorp_Player::forwardForce, "forward (world +Z) velocity change per tap, units/s")
        .field("torqueForce", &Gorp_Player::torqueForce, "carried in scene data only")
        .field("jumpCount", &Gorp_Player::jumpCount, "taps since the last landing on a \"Floor\" object")
        .field("grounded", &Gorp_Player::grounded, "in contact with a \"Floor\" object; carried, not read")
        .field("bodyParts", &Gorp_Player::bodyParts, "the chain, front to back; entry 0 (the head) from scene data")
        .field("minDistance", &Gorp_Player::minDistance, "the gap, units, that gives the base follow rate")
        .field("beginSize", &Gorp_Player::beginSize, "length of the chain at start, counting entry 0")
        .field("speed", &Gorp_Player::speed, "multiplier of the follow rate")
        .field("rotationSpeed", &Gorp_Player::rotationSpeed, "carried in scene data only")
        .field("bodyprefabs", &Gorp_Player::bodyprefabs, "template of one body part")
        .field("onHop", &Gorp_Player::onHop, "raised after every tap's hop (a sound, a buzz)")
        .op("AddBodyPart", &Gorp_Player::AddBodyPart)
        .op("Move", &Gorp_Player::Move);
}

void Gorp_Player::onCreate() { rb = object().getComponent<RigidBody3D>(); }

void Gorp_Player::onStart() {
    // Entry 0 is already there, so a beginSize of 5 adds 4 parts, while 0 or 1 adds none.
    int grow = beginSize - 1;
    if (grow > kMaxBeginSize - 1) {
        fieldError("beginSize", std::to_string(beginSize) + " is more than " + std::to_string(kMaxBeginSize) +
                                    " parts; the chain starts with " + std::to_string(kMaxBeginSize));
        // With the limit of 1000, a request for 1500 adds 999 copies behind entry 0.
        grow = kMaxBeginSize - 1;
    }
    for (int i = 0; i < grow; ++i) AddBodyPart();
}

void Gorp_Player::onUpdate() {
    Move();
    // Tests the key's held state, so one part is added per frame for as long as it is down. A part
    // added here first follows in the next frame's Move().
    if (input().key("Q")) AddBodyPart();
    if (input().pointerDown()) hop();
}

void Gorp_Player::hop() {
    // Counted before the body is looked up, and not tested here: a tap in the air hops as well.
    ++jumpCount;
    RigidBody3D* body = rb.get();
    if (!body) {
        fieldErrorOnce("rb", "the object has no RigidBody3D; taps do not move it");
        return;
    }
    // Sideways and vertical speed go; forward speed stays and grows with each tap.
    body->setVelocity({0, 0, body->velocity().z});
    // With both forces at 10, a head moving at (3, -2, 10) is first cut to (0, 0, 10) and leaves
    // the tap at (0, 10, 20).
    body->addForce(Vec3::up() * jumpForce, Push::Velocity);
    body->addForce(Vec3::forward() * forwardForce, Push::Velocity);
    onHop.invoke();
}

void Gorp_Player::AddBodyPart() {
    SceneTransform* last = bodyParts.empty() ? nullptr : bodyParts.back().get();
    if (!last) {
        fieldErrorOnce("bodyParts", bodyParts.empty() ? "the list is empty (entry 0 must be the head); no part is added"
                                                      : "the last part is gone; no part is added");
        return;
    }
    SceneObject* templ = bodyprefabs.get();
    if (!templ) {
        fieldErrorOnce("bodyprefabs", "no body part template is set; no part is added");
        return;
    }
    // The copy starts exactly on the last part, so its gap is 0 and it stays put until that part
    // moves on. Being a child of the head is what makes the correction in Move() apply to it.
    SceneObject* copy = scene().instantiate(*templ, last->position(), last->rotation(), &transform());
    if (!copy) return;
    // A template kept in the scene sits switched off (or under a switched-off holder).
    copy->setActive(true);
    // The new part is now the last one, so the next call starts from its pose.
    bodyParts.push_back(&copy->transform());
}

void Gorp_Player::Move() {
    const float dt = time().deltaTime;
    size_t moved = 0;
    // Starts at 1, as entry 0 has no leader. Going front to back, each part follows a leader that
    // has already moved in this step.
    for (size_t i = 1; i < bodyParts.size(); ++i) {
        SceneTransform* cur = bodyParts[i].get();
        SceneTransform* prev = bodyParts[i - 1].get();
        // A part destroyed by the level leaves its neighbours where they are.
        if (!cur || !prev) continue;
        const Vec3 leader = prev->position();
        // Undoes the ride under the head. If an unturned, unscaled head went from z 0 to z 1 with
        // a part at local z -1, the part now reads 0, but the old pose gives -1, where the last
        // step left it. In the first step, or under another parent, the present position is used.
        const Vec3 own = headLeftKnown_ && cur->parent() == &transform()
                             ? headLeft_.transformPoint(cur->localPosition())
                             : cur->position();
        dis = Vec3::distance(leader, own);
        // The share of the gap closed in this step, larger for a wider gap. With dt 0.02, gap 0.5,
        // minDistance 0.25 and speed 1 it is 0.04. The cap of 0.5 keeps a long frame from throwing
        // a part onto its leader.
        const float t = std::min(0.5f, speed * (dt * dis / minDistance));
        cur->setPositionAndRotation(Vec3::slerp(own, leader, t), Quat::slerp(cur->rotation(), prev->rotation(), t));
        moved = i;
    }
    // Taken after the loop, since the parts' local positions now belong to this pose; the next
    // step needs the two to match.
    headLeft_ = transform().localToWorld();
    headLeftKnown_ = true;
    // Kept once per step rather than per part: the chain's step costs no reference counting.
    if (moved > 0) {
        // moved is at least 1 here, so the index below it is valid. If no part moved, both
        // references keep their earlier values.
        curBodyPart = bodyParts[moved];
        PrevBodyPart = bodyParts[moved - 1];
    }
}

void Gorp_Player::onContactBegin(const Contact& contact) {
    if (!contact.other || contact.other->tag != "Floor") return;
    jumpCount = 0;
    grounded = true;
}

void Gorp_Player::onContactEnd(const Contact& contact) {
    // The tap count is left alone here; only a new landing resets it.
    if (contact.other && contact.other->tag == "Floor") grounded = false;
}

} // namespace sb
