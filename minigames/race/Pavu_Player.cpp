/*
 * Runs the race around the player as a small state machine. The start screen's closing leads to
 * the countdown, which sets hasStarted and lets the physics step push the swimmer forward while
 * each frame ranks the racers. Contacts and triggers change curDuck, and being duckless is what
 * makes water, rivals and bonus platforms matter. Crossing the line makes multipler nonzero, so
 * that water leads to a swim and Finish instead of a loss. The flags drowned_ and finished_ each
 * latch one ending.
 */
#include "minigames/race/Pavu_Player.h"

#include "behaviours/LevelOutcome.h"
#include "engine/anim/AnimController.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/physics/Collider3D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "feedback/Yarb_HapticManager.h"
#include "minigames/race/Pavu_Bot.h"
#include "ui/UIController.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace sb {

namespace {
// Scene objects must carry these layer numbers: a rival's collider on any layer but 9 is not
// recognised in onContactBegin, so its duck could not be taken by bumping into it.
constexpr int kRivalLayer = 9;
constexpr int kNoSelfCollisionLayer = 10;
} // namespace

SB_REGISTER(Pavu_Player, Behaviour) {
    t.field("ui", &Pavu_Player::ui, "found by type on creation")
        .field("hasStarted", &Pavu_Player::hasStarted, "racing: gates forward motion and bounces; read by the rivals")
        .field("speed", &Pavu_Player::speed, "forward speed, units per second")
        .field("jumpForce", &Pavu_Player::jumpForce, "upward impulse on a knock-off and on each bonus bounce")
        .field("boostForce", &Pavu_Player::boostForce, "forward impulse when a duck is taken")
        .field("mesh", &Pavu_Player::mesh, "visual model; its parent sinks on a lost drowning")
        .field("splash", &Pavu_Player::splash, "played on a lost drowning")
        .field("smokePuff", &Pavu_Player::smokePuff, "played when a duck is taken")
        .field("hitEffect", &Pavu_Player::hitEffect, "played on a knock-off and on a duckless bump into a rival")
        .field("curDuck", &Pavu_Player::curDuck, "the duck carried, or none")
        .field("racers", &Pavu_Player::racers, "rivals first, then the player; nearest to the finish first")
        .field("onRaceStart", &Pavu_Player::onRaceStart, "raised when the countdown ends; replaced on creation")
        .field("money", &Pavu_Player::money, atLeast(0), "won at the finish, times the bonus multiplier reached")
        .op("OnObstacle", &Pavu_Player::OnObstacle)
        .op("Drown", &Pavu_Player::Drown)
        .op("FinishLine", &Pavu_Player::FinishLine)
        .op("Finish", &Pavu_Player::Finish)
        .op("InitializeRacers", &Pavu_Player::InitializeRacers)
        .op("SortRacers", &Pavu_Player::SortRacers)
        .op("StartRace", &Pavu_Player::StartRace);
}

// Missing parts are reported here and tolerated afterwards: later code tests each reference before
// use and skips only the step that needs it.
void Pavu_Player::onCreate() {
    rb = object().getComponent<RigidBody3D>();
    ui = scene().findObjectOfType<UIController>();
    haptics = scene().findObjectOfType<Yarb_HapticManager>();
    outcome = LevelOutcome::of(scene());
    anim = mesh ? mesh->getComponentInChildren<AnimController>() : nullptr;
    SceneObject* finish = scene().findWithTag("Finish");
    finishLine = finish ? &finish->transform() : nullptr;
    racers.clear();
    racers.reserve(8);
    // Listeners added before this point are lost, so anything waiting for the start must subscribe
    // after the player's creation, for instance in its own onStart.
    onRaceStart = EventList{};
    if (!rb) fieldError("rb", "the swimmer has no RigidBody3D; it will not move");
    if (!haptics) fieldError("haptics", "the scene has no Yarb_HapticManager; no haptic presets are played");
    if (!ui) fieldError("ui", "the scene has no UIController; countdown, place and panels are skipped");
    if (!finishLine) fieldError("finishLine", "no object is tagged \"Finish\"; ranking and progress are skipped");
    if (money < 0) {
        fieldError("money", "must not be negative; the win awards nothing");
        // Finish multiplies this amount, so a negative value would become a larger deduction on
        // higher platforms.
        money = 0;
    }
    if (!mesh) fieldError("mesh", "no model is set; animation and sinking are skipped");
    else if (!anim) fieldError("anim", "the model has no AnimController on it or below it");
}

void Pavu_Player::onStart() {
    if (PhysicsWorld* world = findPhysicsWorld(*this))
        world->setLayerCollision(kNoSelfCollisionLayer, kNoSelfCollisionLayer, false);
    // Must be read while the starting duck is still in place, because OnDuck puts every later duck
    // at this same offset.
    if (SceneObject* duck = curDuck.get()) initDuckLocalPos = duck->transform().localPosition();
    else fieldError("curDuck", "no starting duck is set; ducks taken later sit at the swimmer's origin");
    InitializeRacers();
    if (UIController* u = ui.get()) {
        // The listener holds a reference and tests it when called, rather than relying on a raw
        // pointer to the player.
        Ref<Pavu_Player> self(this);
        u->onStartScreenDisabled.addListener([self] {
            if (Pavu_Player* p = self.get()) p->StartRace();
        });
    }
}

// Appends without clearing, so it relies on onCreate having emptied the list; a second call would
// enter every racer twice and distort the places.
void Pavu_Player::InitializeRacers() {
    for (SceneObject* bot : scene().findAllWithTag("Bot")) racers.emplace_back(&bot->transform());
    racers.emplace_back(&transform());
}

void Pavu_Player::StartRace() { startSequence(_StartCountdown()); }

// Runs as a sequence: three counts of half a second each, so the race starts about 1.5 seconds
// after StartRace. Without an interface the waits still happen and the start is not held up.
Task Pavu_Player::_StartCountdown() {
    static constexpr const char* kCounts[3] = {"3", "2", "1"};
    static constexpr float kPulses[3] = {1.2f, 1.35f, 1.5f};
    for (int i = 0; i < 3; ++i) {
        UIController* u = ui.get();
        if (UiText* text = u ? u->countdownTxt.get() : nullptr) {
            text->text = kCounts[i];
            u->BobText(&text->transform(), kPulses[i]);
        } else if (u) {
            u->fieldErrorOnce("countdownTxt", "not set; the race's countdown is not shown");
        }
        co_await WaitSeconds{0.5f};
    }
    UIController* u = ui.get();
    if (UiText* text = u ? u->countdownTxt.get() : nullptr) text->object().setActive(false);
    // Set before the event is raised, so that listeners already see the race as running.
    hasStarted = true;
    onRaceStart.invoke();
    if (AnimController* a = anim.get()) a->setTrigger("StartRace");
}

void Pavu_Player::onPhysicsStep() {
    RigidBody3D* body = rb.get();
    if (!hasStarted || !body) return;
    const Vec3 forward = transform().forward().normalized();
    // The step scales with the elapsed time: speed 10 and a delta of 0.02 seconds give 0.2 units.
    // The direction is normalized so that speed alone sets the length.
    body->movePosition(body->position() + forward * (speed * time().deltaTime));
}

void Pavu_Player::onUpdate() {
    // Stopping here keeps curPosition at the place held on crossing the line, which Finish later
    // prints, even if rivals pass during the bonus part.
    if (hasCrossedFinishLine) return;
    SceneTransform* finish = finishLine.get();
    if (!finish) return;
    UIController* u = ui.get();
    if (u) {
        const float goal = finish->position().z;
        if (UiImage* fill = u->progressBarFill.get()) {
            // Progress is the share of the finish line's world z, counted from z = 0: with the
            // finish at 200, a swimmer at 50 fills 0.25. A finish at z = 0 would divide by zero,
            // so the bar is then left alone.
            if (goal != 0) fill->fillAmount = clamp01(transform().position().z / goal);
        } else {
            u->fieldErrorOnce("progressBarFill", "not set; the race's progress is not shown");
        }
    }
    SortRacers();
}

void Pavu_Player::SortRacers() {
    SceneTransform* finish = finishLine.get();
    if (!finish) return;
    const Vec3 goal = finish->position();
    // Squared distances give the same order as real ones without a square root. A racer whose
    // transform is gone counts as infinitely far and sinks to the end of the list.
    auto key = [&](const Ref<SceneTransform>& r) {
        const SceneTransform* t = r.get();
        return t ? (t->position() - goal).sqrLength() : INFINITY;
    };
    // Insertion sort: stable (equal distances keep last frame's order), in place and
    // without the scratch buffer std::stable_sort would allocate every frame. The
    // list is nearly sorted from one frame to the next.
    for (size_t i = 1; i < racers.size(); ++i) {
        Ref<SceneTransform> moving = std::move(racers[i]);
        const float d = key(moving);
        size_t j = i;
        // Shifts farther racers one slot back until the gap fits the moving one. With squared
        // distances 4, 9 and 1, the last entry passes both and the order becomes 1, 4, 9. The
        // strict comparison is what leaves equal racers in their order.
        for (; j > 0 && key(racers[j - 1]) > d; --j) racers[j] = std::move(racers[j - 1]);
        racers[j] = std::move(moving);
    }
    int place = 0;
    for (size_t i = 0; i < racers.size(); ++i)
        if (racers[i].get() == &transform()) place = int(i) + 1;
    // The text is rewritten and pulsed only when the place changes. The first ranking always gets
    // through, since curPosition starts at 0 and real places start at 1.
    if (place == 0 || place == curPosition) return;
    // Stored before the interface is looked up, so the place is right for Finish even when no
    // place text exists.
    curPosition = place;
    UIController* u = ui.get();
    if (!u) return;
    UiText* text = u->positionText.get();
    if (!text) {
        u->fieldErrorOnce("positionText", "not set; the race place is not shown");
        return;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d%s", place, positionSuffix(place));
    text->text = buf;
    u->BobText(&text->transform(), placePulse(place));
}

const char* Pavu_Player::positionSuffix(int curPos) {
    switch (curPos) {
    case 1:
        return "st";
    case 2:
        return "nd";
    case 3:
        return "rd";
    default:
        return "th";
    }
}

// Drops by 0.1 per place: second gives 1.2 + 0.3 * 2/3 = 1.4 and third gives 1.3. The clamp holds
// every place after the fourth at 1.2.
float Pavu_Player::placePulse(int place) { return 1.2f + 0.3f * clamp01(float(4 - place) / 3.0f); }

// Replaces curDuck without releasing a duck already carried, so callers should make sure the
// swimmer is duckless first, as onTriggerEnter does.
void Pavu_Player::OnDuck(SceneObject* duck, bool /*isHiack*/) {
    if (!duck) return;
    SceneTransform& d = duck->transform();
    d.setParent(&transform(), false);
    d.setLocalPosition(initDuckLocalPos);
    d.setLocalRotation(Quat::identity());
    curDuck = duck;
    Log::info("Duck");
    if (RigidBody3D* body = rb.get()) {
        // Clearing the velocity first makes the boost equally strong whether the swimmer was
        // falling or rising from a knock-off.
        body->setVelocity(Vec3::zero());
        body->addForce(transform().forward() * boostForce, Push::Impulse);
        body->addForce(d.up() * 5.0f, Push::Impulse);
    }
    if (AnimController* a = anim.get()) a->setBool("Falling", false);
    play(smokePuff, "smokePuff");
    preset(HapticPreset::LightImpact);
}

void Pavu_Player::OnObstacle() {
    SceneObject* duck = curDuck.get();
    // Makes repeated hits harmless: once the duck is gone, further obstacles neither throw the
    // swimmer up again nor replay the effect.
    if (!duck) return;
    duck->transform().setParent(nullptr, true);
    curDuck.reset();
    if (RigidBody3D* body = rb.get()) {
        body->setVelocity(Vec3::zero());
        body->addForce(transform().up() * jumpForce, Push::Impulse);
    }
    if (AnimController* a = anim.get()) a->setBool("Falling", true);
    play(hitEffect, "hitEffect");
    preset(HapticPreset::LightImpact);
    Log::info("Obstacle");
}

void Pavu_Player::onContactBegin(const Contact& contact) {
    SceneObject* other = contact.other;
    // The sunken swimmer's collider stays in the water under the game-over panel;
    // once the race is decided nothing it touches counts.
    if (!other || raceOver()) return;
    // The two checks are not exclusive. OnObstacle clears curDuck, and the rival check after it
    // reads the new value.
    if (other->tag == "Obstacle") OnObstacle();
    if (other->layer == kRivalLayer && !curDuck) {
        play(hitEffect, "hitEffect");
        preset(HapticPreset::RigidImpact);
        if (Pavu_Bot* bot = other->getComponentInParent<Pavu_Bot>()) bot->GetHijacked(this);
    }
}

void Pavu_Player::onTriggerEnter(Collider3D& other) {
    if (raceOver()) return;
    SceneTransform* parent = other.transform().parent();
    if (!parent || parent->object().tag != "Target" || curDuck) return;
    // Turned solid only once the duck is accepted; a duck refused because one is already carried
    // stays a trigger and can be taken later.
    other.setTrigger(false);
    OnDuck(&parent->object(), false);
}

void Pavu_Player::Drown() {
    // A nonzero multiplier means that the line has been crossed, so the water costs nothing but
    // further bounces.
    if (multipler != 0) {
        startSequence(SwimToPlatform());
        return;
    }
    // The body goes at the end of the frame; a second touch of the water before then
    // (another physics step of the same frame) must not sink the swimmer twice.
    if (drowned_) return;
    drowned_ = true;
    play(splash, "splash");
    if (RigidBody3D* body = rb.get()) scene().destroy(body);
    if (SceneObject* m = mesh.get()) {
        if (SceneTransform* holder = m->transform().parent())
            holder->setLocalPosition(holder->localPosition() - Vec3{0, 2, 0});
    }
    if (AnimController* a = anim.get()) a->setTrigger("Drown");
    // Stops the forward step and makes Bounce ignore any platform.
    hasStarted = false;
    // The outcome gives the loss its beat: the splash is seen, then the panel.
    if (LevelOutcome* o = outcome.get()) {
        o->Lose();
    } else {
        if (UIController* u = ui.get()) u->ActivateGameOverPanel();
        preset(HapticPreset::Failure);
    }
}

Task Pavu_Player::SwimToPlatform() {
    // Keeps the forward step from pulling against the swim, and keeps platforms touched on the way
    // from counting as bounces.
    hasStarted = false;
    const Vec3 start = transform().position();
    float t = 0;
    do {
        t += time().deltaTime;
        if (SceneTransform* goal = lastPlatform.get()) {
            // Blends from the fixed start over about one second, so t = 0.25 is a quarter of the
            // way. The clamp makes the last pass land exactly on the goal, which is read anew each
            // frame in case the platform moves.
            const Vec3 p = Vec3::lerp(start, goal->position(), clamp01(t));
            if (RigidBody3D* body = rb.get()) body->setPosition(p);
            else transform().setPosition(p);
        }
        co_await WaitFrame{};
    } while (t < 1);
    Finish();
}

// Until a platform is reached the swimmer is its own swim goal, so falling in straight after the
// line leads to Finish after about a second, without a journey to a platform.
void Pavu_Player::FinishLine() {
    multipler = 1;
    lastPlatform = &transform();
    hasCrossedFinishLine = true;
    if (UIController* u = ui.get())
        if (UiImage* fill = u->progressBarFill.get()) fill->fillAmount = 1;
    preset(HapticPreset::LightImpact);
}

void Pavu_Player::Bounce(SceneTransform* platform, int _multipler) {
    if (!hasStarted) return;
    if (_multipler == 5) {
        // Must be set before Finish, which reads it for the award: money 50 then pays 250. The
        // assignment below would come too late.
        multipler = _multipler;
        Finish();
        if (!outcome) preset(HapticPreset::Success); // the outcome plays the win's own
    } else {
        if (RigidBody3D* body = rb.get()) body->addForce(transform().up() * jumpForce, Push::Impulse);
        preset(HapticPreset::LightImpact);
    }
    multipler = _multipler;
    lastPlatform = platform;
}

void Pavu_Player::Finish() {
    // Several paths lead here, from the last platform and from the end of a swim; only the first
    // call awards the money and shows the result.
    if (finished_) return;
    hasStarted = false;
    finished_ = true;
    if (LevelOutcome* o = outcome.get()) {
        // The place-based result: the score panel shows the place, the award grows
        // with the bonus platform reached.
        o->starsPanel = false;
        // The lower bound of 1 keeps the full base award if Finish runs before the line is
        // crossed, when multipler is still 0.
        o->money = money * std::max(1, multipler);
        o->Win();
    }
    if (UIController* u = ui.get()) {
        if (!outcome) u->ActivateLevelComplete(false, 0);
        if (UiText* text = u->highScoreTxt.get()) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%d%s", curPosition, positionSuffix(curPosition));
            text->text = buf;
        } else {
            u->fieldErrorOnce("highScoreTxt", "not set; the race place is not shown on the score panel");
        }
    }
    if (AnimController* a = anim.get()) a->setTrigger("Finish");
}

void Pavu_Player::preset(HapticPreset kind) {
    if (Yarb_HapticManager* h = haptics.get()) h->PlayPreset(kind);
}

// The field name serves only the error report, which is made once per field, so an unset effect
// does not flood the log.
void Pavu_Player::play(const Ref<ParticleEmitter>& effect, const char* field) {
    if (ParticleEmitter* e = effect.get()) e->play();
    else fieldErrorOnce(field, "no particle emitter is set; the effect is skipped");
}

} // namespace sb
