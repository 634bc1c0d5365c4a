/*
 * Runs a Box2D world for the scene's 2D bodies and polygon shapes. Each step carries changed
 * fields and hand-moved transforms into Box2D, advances it, and writes the poses of awake,
 * non-static bodies back. Internals owns the state records, while components hold plain pointers
 * to them that are bound on adding and cleared on removal or when Internals is destroyed. Changes
 * are noticed by comparing against the values last applied or written, so those records must be
 * updated along with Box2D.
 */
#include "engine/physics2d/Physics2DInternal.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace sb {

Physics2DWorld::Internals::Internals(Physics2DWorld& w) : owner(w), world(b2Vec2(0, -9.81f)) {
    b2BodyDef def;
    def.type = b2_staticBody;
    ground = world.CreateBody(&def);
}

Physics2DWorld::Internals::~Internals() {
    // The components outlive the world in a test torn down out of order: unhook them.
    for (auto& b : bodies) b->owner->bindPhysics(nullptr, nullptr);
    for (auto& s : shapes) s->owner->bindPhysics(nullptr, nullptr);
}

Physics2DWorld::Physics2DWorld(Engine& engine) : engine_(engine), in_(std::make_unique<Internals>(*this)) {}

Physics2DWorld::~Physics2DWorld() {
    // Leaves the engine first, so that it does not hold a system whose internals are gone.
    engine_.removeSystem(this);
    in_.reset();
}

Physics2DWorld* findPhysics2DWorld(const Behaviour& b) {
    const SceneObject& o = b.object();
    Scene* s = o.scene();
    // Components outside a running scene, and those on templates, get no world.
    if (!s || !s->hasEngine() || o.isTemplate()) return nullptr;
    return s->engine().system<Physics2DWorld>();
}

Vec2 Physics2DWorld::gravity() const {
    if (ownGravity_) return *ownGravity_;
    const Vec3 g = engine_.physics().gravity;
    return {g.x, g.y};
}

void Physics2DWorld::setIterations(int velocity, int position) {
    // Zero or negative counts become 1, so the solver always runs: (0, 99) gives 1 and 50.
    in_->velocityIterations = std::clamp(velocity, 1, 50);
    in_->positionIterations = std::clamp(position, 1, 50);
}

int Physics2DWorld::bodyCount() const { return int(in_->bodies.size()); }
int Physics2DWorld::shapeCount() const { return int(in_->shapes.size()); }

int Physics2DWorld::contactCount() const {
    int n = 0;
    // Box2D also lists pairs whose bounding boxes merely overlap, hence the touching test.
    for (const b2Contact* c = in_->world.GetContactList(); c; c = c->GetNext())
        if (c->IsTouching()) ++n;
    return n;
}

void Physics2DWorld::sceneActivated(Scene& scene) {
    // Components enabled before this world was added join now.
    scene.forEachObject(
        [&](SceneObject& o) {
            if (!o.isVisible()) return;
            for (const auto& beh : o.behaviours()) {
                if (!beh->isEnabledAndVisible() || !beh->enableCalled()) continue;
                // A component that already has a world is skipped, so a repeated activation adds
                // nothing twice.
                if (auto* rb = dynamic_cast<RigidBody2D*>(beh.get()); rb && !rb->world()) addBody(*rb);
                if (auto* s = dynamic_cast<PolygonShape2D*>(beh.get()); s && !s->world()) addShape(*s);
            }
        },
        false);
}

void Physics2DWorld::physicsStep(float dt) {
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!(dt > 0)) return;
    Internals& in = *in_;
    const Vec2 g = gravity();
    // A non-finite gravity is skipped and Box2D keeps the last one it was given.
    if (isFinite(g.x) && isFinite(g.y)) {
        const b2Vec2 was = in.world.GetGravity();
        in.world.SetGravity(toB2(g));
        // Box2D leaves sleeping bodies asleep under a new gravity: a body resting
        // on a floor that is now a wall would hang there. Turned gravity wakes them.
        if (was.x != g.x || was.y != g.y)
            for (b2Body* b = in.world.GetBodyList(); b; b = b->GetNext())
                if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
    }
    in.prepare();
    in.world.Step(dt, in.velocityIterations, in.positionIterations);
    in.writeBack();
}

// --- registration ---------------------------------------------------------------------------

namespace {

int depthOf(const SceneTransform& t) {
    int d = 0;
    // A root has depth 0 and its child 1; writeBack sorts by this.
    for (const SceneTransform* p = t.parent(); p; p = p->parent()) ++d;
    return d;
}

b2BodyType b2TypeOf(BodyType2D t) {
    switch (t) {
    case BodyType2D::Kinematic:
        return b2_kinematicBody;
    case BodyType2D::Static:
        return b2_staticBody;
    default:
        return b2_dynamicBody;
    }
}

} // namespace

void Physics2DWorld::addBody(RigidBody2D& rb) {
    if (rb.state()) return;
    Internals& in = *in_;
    auto s = std::make_unique<Body2DState>();
    s->owner = &rb;
    const Pose2D pose = poseOf(rb.transform());
    b2BodyDef def;
    def.type = b2TypeOf(rb.bodyType);
    def.position = toB2(pose.position);
    def.angle = pose.angle;
    const Vec2 v = rb.pendingVelocity();
    def.linearVelocity = toB2(v);
    // The component counts in degrees and Box2D in radians: 90 per second becomes about 1.57.
    def.angularVelocity = rb.pendingAngularVelocity() * kDegToRad;
    // The record lives on the heap, so this address stays valid when the unique_ptr moves into the
    // list below.
    def.userData.pointer = reinterpret_cast<uintptr_t>(s.get());
    s->body = in.world.CreateBody(&def);
    s->type = rb.bodyType;
    // Nothing applied yet: the first check takes every field.
    s->mass = s->linearDrag = s->angularDrag = -1;
    // NaN equals nothing, so whatever scale the field holds is seen as a change.
    s->gravityScale = NAN;
    s->fixedRotation = !rb.fixedRotation;
    s->depth = depthOf(rb.transform());
    // Without this the first prepare would take the body for one moved by hand.
    in.noteWritten(*s);
    rb.bindPhysics(this, s.get());
    in.checkBodySettings(*s);
    in.applyMass(*s); // right away, so that an impulse before the first step sees the mass
    in.bodies.push_back(std::move(s));
    in.orderDirty = true;
}

void Physics2DWorld::removeBody(RigidBody2D& rb) {
    Internals& in = *in_;
    Body2DState* s = rb.state();
    if (!s) return;
    // The fixtures go with the body; its shapes are made again on whatever carries them next.
    for (auto& sh : in.shapes)
        if (sh->body == s->body) {
            sh->fixtures.clear();
            sh->body = nullptr;
            sh->attached = nullptr;
            sh->built = false;
        }
    // Destroying the body frees its fixtures, which is why the shapes above only forget their
    // pointers instead of destroying each one.
    in.world.DestroyBody(s->body);
    rb.bindPhysics(nullptr, nullptr);
    std::erase_if(in.bodies, [&](const auto& p) { return p.get() == s; });
    // writeOrder still holds the erased record's address and must be rebuilt before it is next
    // walked.
    in.orderDirty = true;
}

void Physics2DWorld::addShape(PolygonShape2D& shape) {
    if (shape.state()) return;
    auto s = std::make_unique<Shape2DState>();
    s->owner = &shape;
    shape.bindPhysics(this, s.get());
    // No fixtures yet: the next prepare finds the shape not built and makes them.
    in_->shapes.push_back(std::move(s));
}

void Physics2DWorld::removeShape(PolygonShape2D& shape) {
    Internals& in = *in_;
    Shape2DState* s = shape.state();
    if (!s) return;
    // Must come before the record is erased; it also marks the body's mass for recalculation.
    in.dropFixtures(*s);
    shape.bindPhysics(nullptr, nullptr);
    std::erase_if(in.shapes, [&](const auto& p) { return p.get() == s; });
}

// --- keeping Box2D and the scene in step -------------------------------------------------

void Physics2DWorld::Internals::noteWritten(Body2DState& b) {
    const SceneTransform& t = b.owner->transform();
    // Read back from the transform instead of storing what was sent: a trip through a parent's
    // transform can change the last bits, and the exact comparison in prepare would see a move
    // every step.
    b.writtenPosition = t.position();
    b.writtenRotation = t.rotation();
    b.writtenAngle = b.body->GetAngle();
}

void Physics2DWorld::Internals::placeFromTransform(Body2DState& b) {
    const Pose2D pose = poseOf(b.owner->transform());
    b.body->SetTransform(toB2(pose.position), pose.angle);
    // A sleeping body would otherwise hang at its new place without falling.
    b.body->SetAwake(true);
    noteWritten(b);
}

void Physics2DWorld::Internals::checkBodySettings(Body2DState& b) {
    RigidBody2D& rb = *b.owner;
    b2Body& body = *b.body;
    // A bad value is refused and the one in use kept; with none in use yet, the default.
    auto check = [&](float& field, float& applied, const char* name, bool positive, float fallback) {
        // The result tells the caller whether Box2D has to be updated.
        if (field == applied) return false;
        if (!isFinite(field) || (positive ? !(field > 0) : !(field >= 0))) {
            // A negative applied value means none is in use yet. A mass of -2 on a body using 5
            // goes back to 5 and reports no change; on a new body it becomes 1 and does.
            const float keep = applied >= 0 ? applied : fallback;
            rb.fieldError(name, std::string(positive ? "must be a positive number" : "must be zero or more") +
                                    "; using " + std::to_string(keep));
            // The field itself is corrected, so the same error is not raised again every step.
            field = keep;
            if (keep == applied) return false;
        }
        applied = field;
        return true;
    };
    if (check(rb.mass, b.mass, "mass", true, 1.0f)) b.massDirty = true;
    if (check(rb.linearDrag, b.linearDrag, "linearDrag", false, 0.0f)) body.SetLinearDamping(b.linearDrag);
    if (check(rb.angularDrag, b.angularDrag, "angularDrag", false, 0.05f)) body.SetAngularDamping(b.angularDrag);
    // The negated equality also lets NaN through to the check below.
    if (!(rb.gravityScale == b.gravityScale)) {
        if (!isFinite(rb.gravityScale)) {
            const float keep = isFinite(b.gravityScale) ? b.gravityScale : 1.0f;
            rb.fieldError("gravityScale", "must be finite; using " + std::to_string(keep));
            rb.gravityScale = keep;
        }
        b.gravityScale = rb.gravityScale;
        body.SetGravityScale(b.gravityScale);
        body.SetAwake(true);
    }
    if (rb.bodyType != b.type) {
        b.type = rb.bodyType;
        body.SetType(b2TypeOf(b.type));
        // SetType makes Box2D recompute the mass from the fixtures, so ours must be put back; the
        // same goes for SetFixedRotation.
        b.massDirty = true;
    }
    if (rb.fixedRotation != b.fixedRotation) {
        b.fixedRotation = rb.fixedRotation;
        body.SetFixedRotation(b.fixedRotation);
        b.massDirty = true;
    }
}

void Physics2DWorld::Internals::applyMass(Body2DState& b) {
    b.massDirty = false;
    b2Body& body = *b.body;
    if (body.GetType() != b2_dynamicBody) return;
    // Recomputes mass, centre and inertia from the fixtures, whose density is 1, so the mass read
    // next equals their area.
    body.ResetMassData();
    b2MassData md;
    body.GetMassData(&md);
    if (body.GetFixtureList() && md.mass > 0) {
        // Uniform density: every term scales with the mass.
        const float k = b.mass / md.mass;
        md.I *= k;
        md.mass = b.mass;
    } else {
        md.mass = b.mass;
        md.center.SetZero();
        // With no usable area the body is a point mass at its origin, and with zero inertia
        // torques do not turn it.
        md.I = 0;
    }
    body.SetMassData(&md);
}

void Physics2DWorld::Internals::prepare() {
    for (auto& b : bodies) {
        checkBodySettings(*b);
        const SceneTransform& t = b->owner->transform();
        if (!(t.position() == b->writtenPosition) || !(t.rotation() == b->writtenRotation)) placeFromTransform(*b);
    }
    // Shapes come after the bodies, because their placement is relative to the body's pose; masses
    // come last, because rebuilding fixtures marks them dirty.
    for (auto& s : shapes) checkShape(*s);
    for (auto& b : bodies)
        if (b->massDirty) applyMass(*b);
}

void Physics2DWorld::Internals::writeBack() {
    if (orderDirty) {
        writeOrder.clear();
        for (auto& b : bodies) writeOrder.push_back(b.get());
        // Writing a parent moves its children's transforms, so each child is written after it and
        // ends at its own simulated pose.
        std::stable_sort(writeOrder.begin(), writeOrder.end(),
                         [](const Body2DState* a, const Body2DState* b) { return a->depth < b->depth; });
        orderDirty = false;
    }
    for (Body2DState* b : writeOrder) {
        const b2Body& body = *b->body;
        // A sleeping body has not moved, so its transform needs no write.
        if (body.GetType() == b2_staticBody || !body.IsAwake()) continue;
        SceneTransform& t = b->owner->transform();
        const Vec2 p = fromB2(body.GetPosition());
        const Vec3 at = t.position();
        // Z is not simulated and is kept as it was.
        if (at.x != p.x || at.y != p.y) t.setPosition({p.x, p.y, at.z});
        if (body.GetAngle() != b->writtenAngle) {
            const Vec3 e = t.eulerAngles();
            // Only the turn about Z is replaced, so a tilt about X or Y survives.
            t.setRotation(Quat::fromEuler(e.x, e.y, body.GetAngle() * kRadToDeg));
        }
        noteWritten(*b);
    }
}

} // namespace sb
