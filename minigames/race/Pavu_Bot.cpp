#include "minigames/race/Pavu_Bot.h"

#include "engine/anim/AnimController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavSystem.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/CapsuleShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/render/WorldTextRef.h"
#include "minigames/race/Pavu_Player.h"

#include <algorithm>

namespace sb {

namespace {
// Height at which a rival is put back on the course: its riding height on the water.
constexpr float kRespawnHeight = -1.4f;
constexpr float kMaxLag = 50.0f;
constexpr float kRespawnBehindMin = 30.0f;
constexpr float kRespawnBehindMax = 50.0f;
constexpr float kRespawnBeforeLine = 5.0f;
} // namespace

SB_REGISTER(Pavu_Bot, Behaviour) {
    t.field("speed", &Pavu_Bot::speed, "straight-ahead speed while the agent is off, units per second")
        .field("jumpForce", &Pavu_Bot::jumpForce, "upward impulse when the duck is knocked off")
        .field("boostForce", &Pavu_Bot::boostForce, "forward impulse when a duck is taken")
        .field("duckBasePrefab", &Pavu_Bot::duckBasePrefab, "template copied when a fresh duck is needed")
        .field("curDuck", &Pavu_Bot::curDuck, "the duck carried, or none")
        .field("botMesh", &Pavu_Bot::botMesh, "visual model; its parent sinks on drowning")
        .field("botName", &Pavu_Bot::botName, "name label shown with the rival")
        .field("botNames", &Pavu_Bot::botNames, "names the label is drawn from")
        .field("splash", &Pavu_Bot::splash, "played when the rival drowns")
        .op("StartMoving", &Pavu_Bot::StartMoving)
        .op("Drown", &Pavu_Bot::Drown)
        .op("OnObstacle", &Pavu_Bot::OnObstacle)
        .op("OnDuck", &Pavu_Bot::OnDuck)
        .op("Reposition", &Pavu_Bot::Reposition)
        .op("SpawnDuck", &Pavu_Bot::SpawnDuck)
        .op("EnableNav", &Pavu_Bot::EnableNav)
        .op("SetKinematic", &Pavu_Bot::SetKinematic);
}

void Pavu_Bot::onCreate() {
    agent = object().getComponent<NavAgent>();
    rb = object().getComponent<RigidBody3D>();
    anim = botMesh ? botMesh->getComponent<AnimController>() : nullptr;
    SceneObject* finish = scene().findWithTag("Finish");
    destination = finish ? &finish->transform() : nullptr;
    player = scene().findObjectOfType<Pavu_Player>();

    if (!agent) fieldError("agent", "the rival has no NavAgent; it only moves straight ahead");
    if (!rb) fieldError("rb", "the rival has no RigidBody3D");
    if (!botMesh) fieldError("botMesh", "no model is set; animation and sinking are skipped");
    else if (!anim) fieldError("anim", "botMesh has no AnimController");
    if (!destination) fieldError("destination", "no object is tagged \"Finish\"; the rival has nowhere to go");
    if (!player) fieldError("player", "the scene has no Pavu_Player; the rival never starts");
}

void Pavu_Bot::onStart() {
    if (SceneObject* duck = curDuck.get()) initDuckLocalPos = duck->transform().localPosition();
    else fieldError("curDuck", "no starting duck is set");
    if (NavAgent* a = agent.get()) a->setEnabled(false);
    if (Pavu_Player* p = player.get()) {
        Ref<Pavu_Bot> self(this);
        p->onRaceStart.addListener([self] {
            if (Pavu_Bot* b = self.get()) b->StartMoving();
        });
    }
    if (botNames.empty()) {
        fieldError("botNames", "the list is empty; the label keeps its text");
    } else if (WorldTextRef* label = botName.get()) {
        // Rivals with the same name cannot be told apart: take the next free one.
        const std::vector<Pavu_Bot*> rivals = scene().findObjectsOfType<Pavu_Bot>();
        auto taken = [&](const std::string& name) {
            for (const Pavu_Bot* b : rivals)
                if (b != this && b->botName && b->botName->text == name) return true;
            return false;
        };
        size_t pick = size_t(engine().random().range(0, int(botNames.size())));
        for (size_t tries = 0; tries < botNames.size() && taken(botNames[pick]); ++tries)
            pick = (pick + 1) % botNames.size();
        label->text = botNames[pick];
    } else {
        fieldError("botName", "no label is set; the name is not shown");
    }
    if (AnimController* a = anim.get()) a->play("Pavu_IdleStand", -1, engine().random().value());
    if (SceneTransform* holder = meshHolder()) initialMeshPos = holder->localPosition();
}

RigidBody3D* Pavu_Bot::simulatedBody() const {
    RigidBody3D* body = rb.get();
    return body && body->world() ? body : nullptr;
}

SceneTransform* Pavu_Bot::meshHolder() const {
    SceneObject* m = botMesh.get();
    return m ? m->transform().parent() : nullptr;
}

void Pavu_Bot::aimAgent() {
    NavAgent* a = agent.get();
    SceneTransform* goal = destination.get();
    if (a && goal) a->setDestination(goal->position());
}

void Pavu_Bot::StartMoving() {
    if (NavAgent* a = agent.get()) {
        a->setEnabled(true);
        a->setUpdatePosition(false);
    }
    aimAgent();
    canMove = true;
    if (AnimController* a = anim.get()) a->setTrigger("StartRace");
}

void Pavu_Bot::onPhysicsStep() {
    // The world step right after this applies the move the frame asked for.
    movePending_ = false;
    NavAgent* a = agent.get();
    // With the agent off its plan is the rival's own position, so the blend would not
    // move it; skipping it keeps the straight-ahead push of the frame in force.
    if (!canMove || !a || !a->enabled()) return;
    const Vec3 current = transform().position();
    const Vec3 next = Vec3::lerp(current, a->nextPosition(), clamp01(time().deltaTime * a->speed));
    if (RigidBody3D* body = simulatedBody()) body->movePosition(next);
    else transform().setPosition(next);
}

void Pavu_Bot::onUpdate() {
    Pavu_Player* p = player.get();
    // Only while the player races: a rival that lost its duck stops pushing once the
    // player has drowned or finished (one on its agent swims on in the physics step).
    if (!p || !p->hasStarted) return;
    NavAgent* a = agent.get();
    if (a && a->enabled()) {
        // A rival put back while the player is past the line lands before the line, so
        // it would be put back again every second for the rest of the bounces.
        if (!p->hasCrossedFinishLine && p->transform().position().z - transform().position().z > kMaxLag) Reposition();
        return;
    }
    const Vec3 step = transform().forward().normalized() * (speed * time().deltaTime);
    if (RigidBody3D* body = simulatedBody()) {
        // A frame without a physics step leaves the last move unapplied; building on it
        // keeps the rival at `speed` instead of losing that frame's distance.
        pendingMove_ = (movePending_ ? pendingMove_ : body->position()) + step;
        movePending_ = true;
        body->movePosition(pendingMove_);
    } else {
        transform().setPosition(transform().position() + step);
    }
}

void Pavu_Bot::onContactBegin(const Contact& contact) {
    if (contact.other && contact.other->tag == "Obstacle") OnObstacle();
}

void Pavu_Bot::onTriggerEnter(Collider3D& other) {
    SceneTransform* parent = other.transform().parent();
    if (!parent || parent->object().tag != "Target" || curDuck) return;
    other.setTrigger(false);
    OnDuck(&parent->object());
}

void Pavu_Bot::OnObstacle() {
    SceneObject* duck = curDuck.get();
    if (!duck) return;
    if (NavAgent* a = agent.get()) a->setEnabled(false);
    if (RigidBody3D* body = rb.get()) body->setKinematic(false);
    duck->transform().setParent(nullptr, true);
    // The loose duck turns back into a pick-up, but not for the rival that just lost it.
    if (BoxShape* box = duck->getComponentInChildren<BoxShape>(true)) {
        box->setTrigger(true);
        CapsuleShape* body = botMesh ? botMesh->getComponentInParent<CapsuleShape>() : nullptr;
        PhysicsWorld* world = findPhysicsWorld(*this);
        if (body && world) world->ignoreCollision(*box, *body, true);
    }
    curDuck.reset();
    if (RigidBody3D* body = rb.get()) body->addForce(transform().up() * jumpForce, Push::Impulse);
    if (AnimController* a = anim.get()) a->setBool("Falling", true);
}

void Pavu_Bot::OnDuck(SceneObject* duck) {
    if (!duck) return;
    if (RigidBody3D* body = rb.get()) body->setKinematic(false);
    SceneTransform& d = duck->transform();
    d.setParent(&transform(), false);
    d.setLocalPosition(initDuckLocalPos);
    d.setLocalRotation(Quat::identity());
    if (RigidBody3D* body = rb.get()) body->addForce(transform().forward() * boostForce, Push::Impulse);
    curDuck = duck;
    if (NavAgent* a = agent.get()) a->setEnabled(true);
    aimAgent();
    if (AnimController* a = anim.get()) a->setBool("Falling", false);
}

void Pavu_Bot::GetHijacked(Pavu_Player* thief) {
    SceneObject* duck = curDuck.get();
    if (!duck) return;
    Log::info("Hijack");
    if (thief) thief->OnDuck(duck, false);
    curDuck.reset();
    Reposition();
}

void Pavu_Bot::Drown() {
    if (ParticleEmitter* s = splash.get()) s->play();
    if (SceneTransform* holder = meshHolder()) holder->setLocalPosition(holder->localPosition() - Vec3{0, 5, 0});
    invoke("Reposition", 0.5f);
}

void Pavu_Bot::Reposition() {
    if (NavAgent* a = agent.get()) a->setEnabled(false);
    if (SceneTransform* holder = meshHolder()) holder->setLocalPosition(initialMeshPos);
    const float behind = engine().random().range(kRespawnBehindMin, kRespawnBehindMax);
    const float baseZ = player ? player->transform().position().z : transform().position().z;
    Vec3 place{0, kRespawnHeight, baseZ - behind};
    // Never beyond the line: past it the course is cut off from the finish.
    if (SceneTransform* goal = destination.get()) place.z = std::min(place.z, goal->position().z - kRespawnBeforeLine);
    // Land on the navigation mesh, off any obstacle, so that the line can be reached.
    if (NavSystem* nav = findNavSystem(*this); nav && nav->hasMesh()) {
        Vec3 onMesh;
        if (nav->world().nearestPoint(place, onMesh)) place = {onMesh.x, kRespawnHeight, onMesh.z};
    }
    if (RigidBody3D* body = simulatedBody()) {
        // The teleport drops any move still waiting for a step; so do we.
        movePending_ = false;
        body->setPosition(place);
        body->setRotation(Quat::identity());
    } else {
        transform().setPositionAndRotation(place, Quat::identity());
    }
    if (!curDuck) SpawnDuck();
    invoke("EnableNav", 1.0f);
}

void Pavu_Bot::SpawnDuck() {
    SceneObject* templ = duckBasePrefab.get();
    if (!templ) {
        fieldErrorOnce("duckBasePrefab", "no duck template is set; the rival goes on without a duck");
        return;
    }
    SceneObject* copy = scene().instantiate(*templ, &transform());
    if (!copy) return;
    // The template may sit under an inactive holder, or be switched off itself.
    copy->setActive(true);
    copy->transform().setLocalPosition(initDuckLocalPos);
    curDuck = copy;
    if (AnimController* a = anim.get()) a->setBool("Falling", false);
}

void Pavu_Bot::EnableNav() {
    if (NavAgent* a = agent.get()) a->setEnabled(true);
    aimAgent();
}

void Pavu_Bot::SetKinematic() {
    if (RigidBody3D* body = rb.get()) body->setKinematic(true);
}

} // namespace sb
