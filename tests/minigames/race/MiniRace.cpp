/*
 * Assembles a race scene from code and hands tests raw pointers to the pieces they act on. The
 * constructor starts an empty scene, then builds the interface, the navigation floor and a dormant
 * duck, which addBot later passes to rivals as their prefab. The add methods share one pattern:
 * create an object, give it its tag, components and field values, and activate it last. A test
 * then steps time with frames and reads back components or the recorded haptic calls.
 */
#include "MiniRace.h"

#include "engine/nav/NavMeshSource.h"
#include "engine/render/WorldTextRef.h"

using namespace sb;

namespace sbtest {

namespace {

// With no rate over time, the burst is the one source of particles, and with playOnAwake off
// nothing comes out until the emitter is played.
ParticleEmitter* addBurst(SceneObject& o) {
    auto* e = o.addComponent<ParticleEmitter>();
    e->playOnAwake = false;
    e->looping = false;
    e->duration = 0.5f;
    e->rateOverTime = 0;
    e->startLifetime = FloatRange(0.5f);
    e->bursts = {ParticleBurst{0, 5}};
    return e;
}

UiText* addText(SceneObject& o) { return o.addComponent<UiText>(); }

} // namespace

// A child is left active itself but lies dormant under its switched-off root, so activating the
// root wakes the whole subtree at once. A child that must stay hidden after that needs its own
// setActive(false), as the panels and confetti holders get.
SceneObject* MiniRace::make(const std::string& name, SceneTransform* parent) {
    SceneObject* o = scene->createObject(name, parent);
    // Built switched off: creation calls come when the test switches it on.
    if (!parent) o->setActive(false);
    return o;
}

AnimController* MiniRace::addAnimator(SceneObject& o, std::vector<AnimParameter> params) {
    auto* a = o.addComponent<AnimController>();
    a->parameters = std::move(params);
    AnimLayer base;
    base.name = "Base";
    AnimState idle;
    idle.name = "Pavu_IdleStand";
    base.states.push_back(idle);
    a->layers.push_back(base);
    return a;
}

// Runs while the world member is being initialised, before the constructor body. Physics and
// navigation must be on, because the references declared after world dereference their pointers
// straight away.
GameWorldOptions MiniRace::worldOptions() {
    Log::setEcho(false);
    GameWorldOptions o = GameWorldOptions::bare();
    o.physics = o.navigation = true;
    return o;
}

MiniRace::MiniRace() {
    engine.physics().gravity = {0, -10, 0};
    scene = &engine.startEmptyScene("MiniRace");

    SceneObject* root = make("GameRoot");
    manager = root->addComponent<GameManager>();
    SceneObject* uiObject = make("UI", &root->transform());
    SceneObject* hud = make("HUD", &uiObject->transform());
    SceneObject* countdown = make("Countdown", &hud->transform());
    SceneObject* place = make("Place", &hud->transform());
    SceneObject* fill = make("Fill", &hud->transform());
    SceneObject* gameOver = make("GameOver", &uiObject->transform());
    SceneObject* score = make("Score", &uiObject->transform());
    SceneObject* scorePlace = make("Place", &score->transform());
    // Switched off in their own right, so they stay hidden when the root comes on below.
    gameOver->setActive(false);
    score->setActive(false);
    ui = uiObject->addComponent<UIController>();
    ui->countdownTxt = addText(*countdown);
    ui->positionText = addText(*place);
    ui->progressBarFill = fill->addComponent<UiImage>();
    ui->highScoreTxt = addText(*scorePlace);
    ui->hudPanel = hud;
    ui->gameOverPanel = gameOver;
    ui->levelCompleteScorePanel = score;
    // A straight rise and fall: 0 at the start, 1 at 0.5 and 0 again at 1, so 0.25 gives 0.5.
    ui->bobCurve = Curve({CurveKey{0, 0}, CurveKey{0.5f, 1}, CurveKey{1, 0}}, CurveInterpolation::Linear);
    hapticManager = make("Haptics", &root->transform())->addComponent<Yarb_HapticManager>();
    root->setActive(true);

    SceneObject* floor = make("NavFloor");
    // The box is 1 high, so a centre half a unit under kRide puts its top at -1.4. Its length of
    // 400 around z 100 covers z from -100 to 300.
    floor->transform().setPosition({0, kRide - 0.5f, 100});
    auto* source = floor->addComponent<NavMeshSource>();
    source->size = {12, 1, 400};
    floor->setActive(true);

    // This parent is not switched on here, which keeps the template duck below it dormant.
    SceneObject* templates = make("Templates");
    duckTemplate = makeDuck({0, -50, 0}, false, &templates->transform());
}

MiniRace::~MiniRace() = default;

void MiniRace::frames(int n) { world.frames(n); }

SceneObject* MiniRace::addFinish(float z, bool withConfetti) {
    SceneObject* f = make("Finish");
    f->tag = "Finish";
    f->transform().setPosition({0, kRide, z});
    auto* box = f->addComponent<BoxShape>();
    box->size = {16, 8, 1};
    box->isTrigger = true;
    auto* finish = f->addComponent<Pavu_Finish>();
    if (withConfetti) {
        SceneObject* confetti = make("Confetti", &f->transform());
        confetti->setActive(false);
        finish->confettiHolder = confetti;
    }
    f->setActive(true);
    return f;
}

SceneObject* MiniRace::addWater(const std::string& tag) {
    SceneObject* w = make("Water");
    w->tag = tag;
    // The top lies at -2.5 + 0.5 = -2. A racer at kRide carries its duck 0.3 lower, at -1.7, and
    // the duck's hitbox reaches another 0.3 down, so it just touches the water.
    w->transform().setPosition({0, -2.5f, 100});
    w->addComponent<BoxShape>()->size = {40, 1, 400};
    w->addComponent<Pavu_DeadZone>();
    w->setActive(true);
    return w;
}

SceneObject* MiniRace::addZoneWall(float z, const std::string& tag) {
    SceneObject* w = make("Zone");
    w->tag = tag;
    // Centred on y 0 and 10 high, the wall spans y -5 to 5, well below and above the ride height
    // of -1.4.
    w->transform().setPosition({0, 0, z});
    w->addComponent<BoxShape>()->size = {20, 10, 1};
    w->addComponent<Pavu_DeadZone>();
    w->setActive(true);
    return w;
}

// With a parent, the position is local and waking is left to that parent; a loose duck takes a
// world position and is switched on here. The tag sits on the outer object and the collider on its
// child, so code that starts from the collider must go up one level to find the tag.
SceneObject* MiniRace::makeDuck(Vec3 position, bool trigger, SceneTransform* parent) {
    SceneObject* d = make("Duck", parent);
    d->tag = "Target";
    d->layer = 10;
    if (parent) d->transform().setLocalPosition(position);
    else d->transform().setPosition(position);
    SceneObject* hitbox = make("Hitbox", &d->transform());
    hitbox->layer = 10;
    auto* box = hitbox->addComponent<BoxShape>();
    box->size = {1, 0.6f, 1.4f};
    box->isTrigger = trigger;
    if (!parent) d->setActive(true);
    return d;
}

Pavu_Player* MiniRace::addPlayer(Vec3 position, bool withDuck, bool withBody) {
    SceneObject* p = make("Player");
    p->tag = "Player";
    p->transform().setPosition(position);
    if (withBody) p->addComponent<RigidBody3D>()->setConstraints(FreezeRotation);
    auto* capsule = p->addComponent<CapsuleShape>();
    capsule->radius = 0.4f;
    capsule->height = 1.6f;
    // A centre at half the height puts the capsule's foot at the object's origin, so `position` is
    // where the feet are.
    capsule->center = {0, 0.8f, 0};
    // Gives the mesh a parent other than the racer itself, so that parent can be shifted without
    // moving the collider.
    SceneObject* visual = make("Visual", &p->transform());
    SceneObject* mesh = make("Mesh", &visual->transform());
    addAnimator(*mesh, {{"Falling", AnimParamType::Bool, false},
                        {"StartRace", AnimParamType::Trigger},
                        {"Drown", AnimParamType::Trigger},
                        {"Finish", AnimParamType::Trigger}});
    auto* player = p->addComponent<Pavu_Player>();
    player->mesh = mesh;
    player->splash = addBurst(*make("Splash", &p->transform()));
    player->smokePuff = addBurst(*make("SmokePuff", &p->transform()));
    player->hitEffect = addBurst(*make("HitEffect", &p->transform()));
    if (withDuck) player->curDuck = makeDuck({0, -0.3f, 0}, false, &p->transform());
    p->setActive(true);
    return player;
}

Pavu_Bot* MiniRace::addBot(Vec3 position, bool withDuck, float agentSpeed, bool kinematic) {
    SceneObject* b = make("Bot");
    b->tag = "Bot";
    b->layer = 9;
    b->transform().setPosition(position);
    auto* body = b->addComponent<RigidBody3D>();
    body->setConstraints(FreezeRotation);
    body->isKinematic = kinematic;
    auto* capsule = b->addComponent<CapsuleShape>();
    capsule->radius = 0.4f;
    capsule->height = 1.6f;
    capsule->center = {0, 0.8f, 0};
    auto* agent = b->addComponent<NavAgent>();
    agent->speed = agentSpeed;
    agent->updateRotation = false;
    SceneObject* visual = make("Visual", &b->transform());
    SceneObject* mesh = make("Mesh", &visual->transform());
    addAnimator(*mesh, {{"Falling", AnimParamType::Bool, false}, {"StartRace", AnimParamType::Trigger}});
    SceneObject* label = make("Label", &b->transform());
    auto* bot = b->addComponent<Pavu_Bot>();
    bot->botMesh = mesh;
    bot->botName = label->addComponent<WorldTextRef>();
    bot->botNames = {"Quackers", "Bubbles"};
    bot->duckBasePrefab = duckTemplate;
    bot->splash = addBurst(*make("Splash", &b->transform()));
    if (withDuck) bot->curDuck = makeDuck({0, -0.3f, 0}, false, &b->transform());
    b->setActive(true);
    return bot;
}

Pavu_Bouncer* MiniRace::addPlatform(int multiplier, Vec3 top, bool withConfetti) {
    SceneObject* p = make("Bonus" + std::to_string(multiplier));
    // The box is 1 high, so a top at y 2 needs a centre at 1.5.
    p->transform().setPosition(top - Vec3{0, 0.5f, 0});
    p->addComponent<BoxShape>()->size = {10, 1, 10};
    addAnimator(*p, {{"Bounce", AnimParamType::Trigger}});
    auto* bouncer = p->addComponent<Pavu_Bouncer>();
    bouncer->multipler = multiplier;
    if (withConfetti) {
        bouncer->confetti = addBurst(*make("Confetti", &p->transform()));
        SceneObject* final = make("FinalConfetti", &p->transform());
        final->setActive(false);
        bouncer->finalConfetti = final;
    }
    p->setActive(true);
    return bouncer;
}

std::vector<std::string> MiniRace::presets() const {
    std::vector<std::string> out;
    for (const HapticCall& c : haptics.calls())
        if (c.kind == HapticCallKind::Preset) out.push_back(hapticPresetName(c.preset));
    return out;
}

int MiniRace::countPreset(const std::string& name) const {
    int n = 0;
    // A match adds 1, a mismatch 0. The list is rebuilt from the haptic log on each call.
    for (const std::string& p : presets()) n += p == name;
    return n;
}

} // namespace sbtest
