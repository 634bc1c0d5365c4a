/*
 * Breaks scene objects with shatterObject and ShatterJob and checks the pieces: volume, mass,
 * speed, names, meshes and the error lines logged. Both routes cut the mesh that shatterSourceMesh
 * reads; shatterObject does so in one call, while a job is started, optionally after a prepare,
 * and hands its pieces over in finish. The fixture owns the engine, the physics world and the
 * material that the tests share, and subject() builds the usual sphere to break. Destruction takes
 * effect at the end of a frame, so a broken subject can still be read until engine.frame runs.
 */
#include "engine/shatter/ShatterObject.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/geometry/MeshVolume.h"
#include "engine/geometry/Primitives.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/MeshShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/render/MaterialRef.h"
#include "engine/render/MeshFilterRef.h"
#include "engine/render/RendererRef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <chrono>
#include <memory>
#include <thread>

namespace sb {
namespace {

constexpr double kStep = 0.02; // one frame of this length runs exactly one physics step

// The factor by which a scale multiplies volume. The usual subject's {1, 2, 1.5} gives 3, so a
// mesh volume of 4 fills 12 world units.
float scaleVolume(Vec3 s) { return s.x * s.y * s.z; }

// Returns a reference into the object's own mesh holder, so the object must have one with a mesh
// set, and must outlive the reference.
const MeshData& meshOf(const SceneObject& o) { return *o.getComponent<MeshFilterRef>()->meshData(); }

// The constructor body runs once the members below are built, so it can already use the engine,
// the world and the material. No gravity acts unless a test sets it, which lets speeds be compared
// with plain arithmetic.
class ShatterObjectTest : public ::testing::Test {
protected:
    ShatterObjectTest() {
        Log::setEcho(false);
        engine.physics().gravity = {0, 0, 0}; // pieces keep their speed unless they meet
        engine.addSystem(&world);
        scene = &engine.startEmptyScene("Shatter");
        material->setColor({0.8f, 0.2f, 0.1f, 1});
    }
    // The echo switch is static and would otherwise stay off for tests that run later in the same
    // process.
    ~ShatterObjectTest() override { Log::setEcho(true); }

    // A sphere turned, scaled and moving, with a renderer, a collider and a body.
    SceneObject* subject(const char* name = "Vase") {
        SceneObject* o = scene->createObject(name);
        o->tag = "Crushable";
        o->layer = 7;
        o->transform().setPosition({2, 3, -1});
        o->transform().setEulerAngles({10, 40, 0});
        o->transform().setLocalScale({1, 2, 1.5f});
        o->addComponent<MeshFilterRef>()->setMesh(makeUvSphere(1.0f, 12, 16));
        o->addComponent<RendererRef>()->setSharedMaterial(material.get());
        auto* box = o->addComponent<BoxShape>();
        box->size = {2, 2, 2};
        box->friction = 0.3f;
        box->bounciness = 0.2f;
        auto* rb = o->addComponent<RigidBody3D>();
        rb->mass = 6;
        rb->drag = 0.5f;
        rb->useGravity = false;
        rb->setVelocity(velocity);
        return o;
    }

    // Declared ahead of the engine, so it captures from before the engine is built until after it
    // is destroyed. The world in turn must follow the engine it is constructed with.
    LogCapture log;
    Engine engine;
    PhysicsWorld world{engine};
    Scene* scene = nullptr;
    std::unique_ptr<MaterialRef> material = std::make_unique<MaterialRef>();
    const Vec3 velocity{3, 0, -2};
};

TEST_F(ShatterObjectTest, PiecesFillTheSubjectAndCarryItsMaterialBodyAndSpeed) {
    SceneObject* s = subject();
    MeshData source;
    ASSERT_TRUE(shatterSourceMesh(*s, source));
    const float volume = meshVolume(source);
    const Vec3 centre = s->transform().transformPoint(meshCentroid(source));
    Ref<SceneObject> subjectRef(s);

    // Each cutting step can at most double the number of pieces, so three steps give no more than
    // 8. Fewer are accepted, down to 4.
    const std::vector<SceneObject*> pieces = shatterObject(*scene, *s, 3, true);
    ASSERT_GE(pieces.size(), 4u);
    ASSERT_LE(pieces.size(), 8u);
    // Only marked at this point: the checks in the loop below still read the subject's rotation
    // and scale.
    EXPECT_TRUE(s->isBeingDestroyed());

    float pieceVolume = 0, pieceMass = 0;
    Vec3 weighted;
    for (SceneObject* p : pieces) {
        SCOPED_TRACE(p->name);
        EXPECT_EQ(p->name.rfind("Vase_piece", 0), 0u);
        EXPECT_EQ(p->tag, "Crushable");
        EXPECT_EQ(p->layer, 7);
        EXPECT_EQ(p->transform().parent(), nullptr);
        const MeshData& m = meshOf(*p);
        const float v = meshVolume(m);
        EXPECT_GT(v, 0.0f);
        // The piece's origin is its centre of volume.
        EXPECT_LT(meshCentroid(m).length(), 1e-3f);
        // Volumes are measured in mesh space, before scaling. The pieces share one scale, so it
        // cancels out of the weighted mean position taken after the loop.
        pieceVolume += v;
        weighted += p->transform().position() * v;

        auto* shape = p->getComponent<MeshShape>();
        ASSERT_NE(shape, nullptr);
        EXPECT_TRUE(shape->convex);
        EXPECT_GE(shape->mesh().positions.size(), 4u);
        // A convex hull cannot hold less than the piece it wraps, hence the tight lower bound on
        // the next line. Up to half as much again is allowed above, since a faceted piece may not
        // be exactly convex.
        EXPECT_NEAR(meshVolume(shape->mesh()), v, v * 0.5f); // the hull holds the piece
        EXPECT_GE(meshVolume(shape->mesh()), v * 0.999f);
        EXPECT_EQ(shape->friction, 0.3f);
        EXPECT_EQ(shape->bounciness, 0.2f);

        auto* rb = p->getComponent<RigidBody3D>();
        ASSERT_NE(rb, nullptr);
        EXPECT_FALSE(rb->useGravity);
        EXPECT_EQ(rb->drag, 0.5f);
        // Mass is shared out by volume: a piece with a quarter of the source's volume gets 1.5 of
        // the subject's 6.
        EXPECT_NEAR(rb->mass, 6 * v / volume, 1e-4f);
        pieceMass += rb->mass;
        EXPECT_LT(Vec3::distance(rb->velocity(), velocity), 1e-4f);

        auto* renderer = p->getComponent<RendererRef>();
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->sharedMaterial(0), material.get());
        EXPECT_EQ(p->transform().rotation(), s->transform().rotation());
        EXPECT_EQ(p->transform().localScale(), s->transform().worldScale());
    }
    EXPECT_NEAR(pieceVolume, volume, volume * 0.01f);
    EXPECT_NEAR(pieceMass, 6.0f, 0.06f);
    // Dividing by the summed volume gives the centre of the pieces taken together. It must fall
    // where the whole subject's centroid was, or the pieces would have jumped as they were made.
    const Vec3 placed = weighted / pieceVolume;
    EXPECT_LT(Vec3::distance(placed, centre), 1e-3f) << placed.x << ", " << placed.y << ", " << placed.z;

    // The subject goes at the end of the frame; the pieces fly on with its
    // momentum, whatever they do to each other.
    engine.frame(kStep);
    // The Ref turns false once the object is really gone, which the raw pointer s could not tell.
    EXPECT_FALSE(subjectRef);
    // With the frame above this makes eleven physics steps, the exponent used below. Each step
    // divides the speed by 1.01, leaving about 0.896 of it: (3, 0, -2) becomes roughly (2.69, 0,
    // -1.79).
    for (int i = 0; i < 10; ++i) engine.frame(kStep);
    Vec3 momentum;
    for (SceneObject* p : pieces) {
        auto* rb = p->getComponent<RigidBody3D>();
        momentum += rb->velocity() * rb->mass;
    }
    // Eleven steps of the subject's drag, 0.5 / s.
    const Vec3 slowed = velocity * std::pow(1.0f / (1.0f + 0.5f * float(kStep)), 11.0f);
    // Momentum is compared as a sum because pieces that collide trade speed with each other, while
    // the total changes only through drag.
    EXPECT_LT(Vec3::distance(momentum / pieceMass, slowed), 0.05f);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(ShatterObjectTest, VolumesAddUpForEveryStepCount) {
    for (int steps : {0, 1, 2, 4, 5}) {
        SCOPED_TRACE(steps);
        SceneObject* s = subject();
        MeshData source;
        ASSERT_TRUE(shatterSourceMesh(*s, source));
        ShatterObjectOptions options;
        options.cuttingSteps = steps;
        // Each step count gets its own fixed seed, so the rounds cut differently yet a failure can
        // be repeated.
        options.seed = 1234 + uint64_t(steps);
        const auto pieces = shatterObject(*scene, *s, options);
        ASSERT_FALSE(pieces.empty());
        // The bound is two to the power of the steps: 1, 2, 4, 16 and 32 for the counts tried.
        // With no steps the subject comes back as a single piece.
        EXPECT_LE(pieces.size(), size_t(1) << steps);
        if (steps == 0) {
            EXPECT_EQ(pieces.size(), 1u);
        }
        float sum = 0;
        for (SceneObject* p : pieces) sum += meshVolume(meshOf(*p));
        // Allows one percent of loss. The world-space check that follows allows three, because the
        // subject's scale triples both sides and so the difference between them.
        EXPECT_NEAR(sum, meshVolume(source), meshVolume(source) * 0.01f);
        // In world units the subject's scale counts too.
        EXPECT_NEAR(sum * scaleVolume(pieces[0]->transform().localScale()),
                    meshVolume(source) * scaleVolume(s->transform().worldScale()), meshVolume(source) * 0.03f);
        // This frame removes the broken subject. The pieces are then marked, and a second frame
        // clears them so that the next round's subject does not meet them.
        engine.frame(kStep);
        for (SceneObject* p : pieces) scene->destroy(p);
        engine.frame(kStep);
    }
}

TEST_F(ShatterObjectTest, KeepingTheSubjectAndRepeatableSeeds) {
    SceneObject* s = subject();
    ShatterObjectOptions options;
    options.cuttingSteps = 4;
    // The subject has to survive, because the same object is cut four times in this test.
    options.destroySubject = false;
    options.seed = 99;
    const auto first = shatterObject(*scene, *s, options);
    const auto second = shatterObject(*scene, *s, options);
    EXPECT_FALSE(s->isBeingDestroyed());
    // Checked before the loop, which indexes both lists with one counter. Positions are then
    // compared exactly, since one seed must repeat the cuts to the last bit.
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i]->transform().position(), second[i]->transform().position());
    // Had either break marked the subject, this frame would have removed it.
    engine.frame(kStep);
    EXPECT_TRUE(s->isVisible());
    // Without a seed the engine's random numbers pick the cuts: two breaks differ.
    const auto third = shatterObject(*scene, *s, 4, false);
    const auto fourth = shatterObject(*scene, *s, 4, false);
    ASSERT_FALSE(third.empty());
    ASSERT_FALSE(fourth.empty());
    // A different count already proves a different break. Only when the counts match does the
    // position of the first piece decide.
    EXPECT_FALSE(third.size() == fourth.size() &&
                 third[0]->transform().position() == fourth[0]->transform().position());
}

TEST_F(ShatterObjectTest, AtMostMaxPiecesAreMadeTheLargest) {
    ShatterObjectOptions all;
    all.cuttingSteps = 5;
    all.seed = 77;
    // Keeps the subject for the second, limited break, which copies these options and therefore
    // makes the same cuts from the same seed.
    all.destroySubject = false;
    SceneObject* s = subject();
    const auto every = shatterObject(*scene, *s, all);
    ASSERT_GT(every.size(), 3u);
    std::vector<float> volumes;
    for (SceneObject* p : every) volumes.push_back(meshVolume(meshOf(*p)));
    // Sorted as a copy, largest first, then trimmed to three. The assertion above that there are
    // more than three pieces guarantees that the trim only shortens the list.
    std::vector<float> largest = volumes;
    std::sort(largest.begin(), largest.end(), std::greater<float>());
    largest.resize(3);

    ShatterObjectOptions three = all;
    three.maxPieces = 3;
    const auto kept = shatterObject(*scene, *s, three);
    ASSERT_EQ(kept.size(), 3u);
    std::vector<float> keptVolumes;
    for (SceneObject* p : kept) keptVolumes.push_back(meshVolume(meshOf(*p)));
    // Exact float lookup works because both breaks produce identical pieces. Searching, rather
    // than comparing by index, leaves the order of the kept pieces open.
    for (float v : largest) EXPECT_NE(std::find(keptVolumes.begin(), keptVolumes.end(), v), keptVolumes.end()) << v;
}

TEST_F(ShatterObjectTest, AJobOnAWorkerGivesThePiecesOfTheSameCut) {
    ShatterObjectOptions options;
    options.cuttingSteps = 4;
    options.seed = 321;
    options.destroySubject = false;
    SceneObject* s = subject();
    // The reference result. It is made first and leaves the subject standing, so that the job can
    // cut the same mesh.
    const auto now = shatterObject(*scene, *s, options);

    ShatterJob job;
    EXPECT_FALSE(job.pending());
    // Finishing a job that was not started is allowed and yields no pieces.
    EXPECT_TRUE(job.finish(*scene, *s).empty());
    options.destroySubject = true;
    ASSERT_TRUE(job.start(*scene, *s, options));
    EXPECT_TRUE(job.pending());
    EXPECT_FALSE(s->isBeingDestroyed()) << "the subject stays until its pieces are made";
    // This is where the pieces enter the scene and the subject is marked for destruction. Names,
    // positions and vertices must equal those of the direct call, index by index.
    const auto later = job.finish(*scene, *s);
    EXPECT_FALSE(job.pending());
    ASSERT_EQ(later.size(), now.size());
    for (size_t i = 0; i < now.size(); ++i) {
        EXPECT_EQ(later[i]->name, now[i]->name);
        EXPECT_EQ(later[i]->transform().position(), now[i]->transform().position());
        EXPECT_EQ(meshOf(*later[i]).positions, meshOf(*now[i]).positions);
    }
    EXPECT_TRUE(s->isBeingDestroyed());

    // Nothing to cut: refused at the start, with one error line.
    SceneObject* bare = scene->createObject("Bare");
    // Drops what was logged so far, so that the counts below cover only the refused start and the
    // vanished subject.
    log.clear();
    EXPECT_FALSE(job.start(*scene, *bare, options));
    EXPECT_FALSE(job.pending());
    EXPECT_EQ(log.count(LogLevel::Error, "Bare"), 1);

    // A subject gone by the time the cut is done gives no pieces.
    SceneObject* gone = subject("Gone");
    ASSERT_TRUE(job.start(*scene, *gone, options));
    // Marks the subject while its cut is under way. No frame runs before finish, so the object can
    // still be passed by reference.
    scene->destroy(gone);
    EXPECT_TRUE(job.finish(*scene, *gone).empty());
    // The single error is still the one about Bare: a subject that vanished is not reported as an
    // error.
    EXPECT_EQ(log.count(LogLevel::Error), 1);
}

// A break cut ahead is taken by the blow that asks for the same cut of the same
// mesh, and gives what a cut at the blow would; a different cut, or a mesh
// changed since, is cut anew. A prepared job is not pending until taken.
TEST_F(ShatterObjectTest, ABreakPreparedAheadIsTakenByTheSameCut) {
    ShatterObjectOptions options;
    options.cuttingSteps = 3;
    options.seed = 77;
    options.destroySubject = false;
    SceneObject* s = subject();
    const auto now = shatterObject(*scene, *s, options);
    struct Case {
        const char* name;
        int stepsAtTheBlow;
        bool meshChanged;
    };
    for (const Case& c : {Case{"same cut", 3, false}, Case{"other cut", 2, false}, Case{"new mesh", 3, true}}) {
        SCOPED_TRACE(c.name);
        SceneObject* v = subject("Prepared");
        ShatterJob job;
        ASSERT_TRUE(job.prepare(*scene, *v, options));
        EXPECT_FALSE(job.pending());
        // Finishing must not consume a prepared break, as the start below still has to find it.
        EXPECT_TRUE(job.finish(*scene, *v).empty());
        // Changes the mesh between prepare and start. The box has a volume of 2, so a cut kept
        // from the old sphere would fail the volume check at the end.
        if (c.meshChanged) v->getComponent<MeshFilterRef>()->setMesh(makeBox({2, 1, 1}));
        ShatterObjectOptions blow = options;
        blow.cuttingSteps = c.stepsAtTheBlow;
        ASSERT_TRUE(job.start(*scene, *v, blow));
        EXPECT_TRUE(job.pending());
        const auto pieces = job.finish(*scene, *v);
        ASSERT_FALSE(pieces.empty());
        // Only the untouched case can be compared vertex by vertex with the direct cut. The other
        // two are held to the volume of the mesh that the subject has now.
        const bool sameAsNow = c.stepsAtTheBlow == 3 && !c.meshChanged;
        if (sameAsNow) {
            ASSERT_EQ(pieces.size(), now.size());
            for (size_t i = 0; i < now.size(); ++i) EXPECT_EQ(meshOf(*pieces[i]).positions, meshOf(*now[i]).positions);
        } else {
            MeshData source;
            ASSERT_TRUE(shatterSourceMesh(*v, source));
            float pieceVolume = 0;
            for (SceneObject* p : pieces) pieceVolume += meshVolume(meshOf(*p));
            EXPECT_NEAR(pieceVolume, meshVolume(source), 1e-3f * meshVolume(source));
        }
    }
}

// A window asks each frame whether the cut is done and never waits for it; a
// headless run waits where it asks, so that the pieces come on the same frame in
// every run, and that wait is counted apart from the frame's work. The subject is
// dense enough that its cut is far from done right after it starts.
TEST_F(ShatterObjectTest, AWindowTakesThePiecesOnceCutAndAHeadlessRunWaitsForThem) {
    ShatterObjectOptions options;
    options.cuttingSteps = 6;
    options.seed = 5;
    // Takes the scene as a parameter because the same shape is built once in the fixture's engine
    // and once in the window's.
    auto dense = [](Scene& in) {
        SceneObject* o = in.createObject("Dense");
        o->addComponent<MeshFilterRef>()->setMesh(makeUvSphere(1.0f, 32, 48));
        return o;
    };
    ShatterJob job;
    EXPECT_FALSE(job.ready(engine)) << "nothing started";

    SceneObject* s = dense(*scene);
    ASSERT_TRUE(job.start(*scene, *s, options));
    // In a headless engine this call blocks until the worker is done, so one call is enough and
    // the wait must show up in headlessWaitSeconds.
    EXPECT_TRUE(job.ready(engine)) << "headless: waited for";
    EXPECT_GT(engine.headlessWaitSeconds(), 0.0);
    EXPECT_FALSE(job.finish(*scene, *s).empty());

    EngineConfig config;
    config.headless = false;
    Engine window(config);
    Scene& shown = window.startEmptyScene("Window");
    SceneObject* w = dense(shown);
    ASSERT_TRUE(job.start(shown, *w, options));
    EXPECT_FALSE(job.ready(window)) << "a window goes on while the worker cuts";
    int frames = 0;
    // The limit keeps a cut that does not end from hanging the test. With at least 1 ms of sleep
    // per frame, 6000 frames allow six seconds or more.
    while (!job.ready(window) && frames < 6000) {
        window.frame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++frames;
    }
    // Being ready does not end the job; it stays pending until finish collects the pieces.
    EXPECT_TRUE(job.pending());
    EXPECT_FALSE(job.finish(shown, *w).empty());
    EXPECT_EQ(window.headlessWaitSeconds(), 0.0);
}

TEST_F(ShatterObjectTest, LinesLoggedOnAWorkerAreWrittenWhenTheJobFinishes) {
    LogCapture seen;
    {
        // While the hold lives, lines logged here are kept back instead of reaching the captures.
        // Taken lines belong to the caller and are not written later; lines left in the hold are
        // written when it goes out of scope.
        LogHold hold;
        Log::warning("held");
        EXPECT_EQ(seen.count(LogLevel::Warning), 0);
        const auto lines = hold.take();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, "held");
        Log::error("not taken");
    }
    EXPECT_EQ(seen.count(LogLevel::Warning), 0);
    EXPECT_EQ(seen.count(LogLevel::Error, "not taken"), 1);

    // A negative step count is taken as none, with a warning from the worker.
    ShatterObjectOptions options;
    options.cuttingSteps = -2;
    options.seed = 3;
    SceneObject* s = subject();
    ShatterJob job;
    ASSERT_TRUE(job.start(*scene, *s, options));
    // Gives the worker time to reach its warning, so that the zero count below speaks for the
    // holding back.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(seen.count(LogLevel::Warning, "taken as 0"), 0) << "held back until the job finishes";
    // Two steps below zero count as none, so the whole subject comes back as one piece, and finish
    // also writes the held warning.
    EXPECT_EQ(job.finish(*scene, *s).size(), 1u);
    EXPECT_EQ(seen.count(LogLevel::Warning, "taken as 0"), 1);
}

TEST_F(ShatterObjectTest, ATurningSubjectGivesEachPieceItsPointsSpeed) {
    SceneObject* s = subject();
    auto* rb = s->getComponent<RigidBody3D>();
    const Vec3 spin{0, 2, 0};
    rb->setAngularVelocity(spin);
    const Vec3 origin = s->transform().position();
    const auto pieces = shatterObject(*scene, *s, 2, true);
    ASSERT_FALSE(pieces.empty());
    for (SceneObject* p : pieces) {
        auto* body = p->getComponent<RigidBody3D>();
        // A point of a turning body moves at v + w x r. A piece one unit along +x from the origin
        // gains (0, 0, -2) from the spin of 2 about y, so it leaves at (3, 0, -4).
        const Vec3 expected = velocity + Vec3::cross(spin, p->transform().position() - origin);
        EXPECT_LT(Vec3::distance(body->velocity(), expected), 1e-3f);
        EXPECT_LT(Vec3::distance(body->angularVelocity(), spin), 1e-4f);
    }
}

TEST_F(ShatterObjectTest, AMeshShapeServesWhenThereIsNoMeshHolder) {
    SceneObject* o = scene->createObject("Block");
    auto* shape = o->addComponent<MeshShape>();
    shape->convex = true;
    // The collider's mesh is the only one here, so the cut must fall back to it. The pieces get
    // mesh holders but no renderers, as the subject had none to copy.
    shape->setMesh(makeBox({2, 1, 1}));
    const auto pieces = shatterObject(*scene, *o, 3, true);
    ASSERT_GE(pieces.size(), 2u);
    float sum = 0, mass = 0;
    for (SceneObject* p : pieces) {
        EXPECT_EQ(p->getComponent<RendererRef>(), nullptr);
        sum += meshVolume(meshOf(*p));
        mass += p->getComponent<RigidBody3D>()->mass;
    }
    EXPECT_NEAR(sum, 2.0f, 0.02f);
    EXPECT_NEAR(mass, 1.0f, 0.01f); // no body on the subject: one unit of mass in all
}

TEST_F(ShatterObjectTest, SubjectsThatCannotBreakAreLeftWhole) {
    SceneObject* bare = scene->createObject("Bare");
    SceneObject* flat = scene->createObject("Flat");
    // A quad is flat and encloses no volume, so there is nothing to cut even though a mesh is
    // present.
    flat->addComponent<MeshFilterRef>()->setBuiltin(BuiltinMesh::Quad);
    log.clear();
    EXPECT_TRUE(shatterObject(*scene, *bare, 3, true).empty());
    EXPECT_TRUE(shatterObject(*scene, *flat, 3, true).empty());
    EXPECT_EQ(log.count(LogLevel::Error, "Bare"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "Flat"), 1);
    EXPECT_FALSE(bare->isBeingDestroyed());
    EXPECT_FALSE(flat->isBeingDestroyed());

    // Every piece dropped as a sliver: nothing is made and the subject stays.
    SceneObject* whole = subject("Whole");
    ShatterObjectOptions slivers;
    slivers.cuttingSteps = 3;
    slivers.seed = 5;
    // Asks for pieces of at least twice the whole, which no piece can reach, so each one is
    // dropped.
    slivers.minPieceFraction = 2;
    log.clear();
    EXPECT_TRUE(shatterObject(*scene, *whole, slivers).empty());
    EXPECT_FALSE(whole->isBeingDestroyed());
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "Whole"), 1);

    // Broken once this frame: a second crush gives nothing, quietly.
    SceneObject* s = subject();
    EXPECT_FALSE(shatterObject(*scene, *s, 2, true).empty());
    log.clear();
    // No frame has run since the first break, so the subject still exists but is already marked.
    // That mark makes the second call return empty without an error.
    EXPECT_TRUE(shatterObject(*scene, *s, 2, true).empty());
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

// Marks what a crusher breaks; the pieces do not carry it.
class Breakable : public Behaviour {};

// Breaks what it touches, the way a crusher does from its contact call.
class Crusher : public Behaviour {
public:
    int broken = 0;
    // Held as Refs because the test looks at them many frames later, when a raw pointer could not
    // show whether a piece still exists.
    std::vector<Ref<SceneObject>> pieces;
    void onContactBegin(const Contact& c) override {
        // The pieces touch the floor too. Without the Breakable check they would be broken again
        // on landing, and so would their own pieces.
        if (!c.other || !c.other->getComponent<Breakable>()) return;
        for (SceneObject* p : shatterObject(*c.other->scene(), *c.other, 3, true)) pieces.emplace_back(p);
        ++broken;
    }
};

TEST_F(ShatterObjectTest, BreakingInsideAContactCall) {
    engine.physics().gravity = {0, -9.81f, 0};
    SceneObject* floor = scene->createObject("Crusher");
    floor->transform().setPosition({0, -0.5f, 0});
    // One unit high and centred at y = -0.5, so the top of the floor lies at y = 0, the level the
    // height checks below rely on.
    floor->addComponent<BoxShape>()->size = {40, 1, 40};
    auto* crusher = floor->addComponent<Crusher>();
    SceneObject* s = subject();
    s->addComponent<Breakable>();
    s->getComponent<RigidBody3D>()->useGravity = true;
    s->transform().setPosition({0, 3, 0});
    s->getComponent<RigidBody3D>()->setVelocity({0, -5, 0});
    Ref<SceneObject> subjectRef(s);
    // Stops at the first break, or after 100 frames, two seconds of simulated time, if no contact
    // comes.
    for (int i = 0; i < 100 && crusher->broken == 0; ++i) engine.frame(kStep);
    ASSERT_EQ(crusher->broken, 1);
    engine.frame(kStep);
    EXPECT_FALSE(subjectRef);
    ASSERT_GE(crusher->pieces.size(), 2u);
    // The pieces take part in the physics from the next step: they land on the floor.
    for (int i = 0; i < 150; ++i) engine.frame(kStep);
    for (const Ref<SceneObject>& p : crusher->pieces) {
        ASSERT_TRUE(p);
        // The height is that of the piece's centre of volume. The small margin below zero
        // tolerates some sinking in, while a piece that fell through would be far lower after
        // three seconds.
        EXPECT_GT(p->transform().position().y, -0.1f) << p->name;
        EXPECT_LT(p->transform().position().y, 3.0f) << p->name;
    }
    EXPECT_EQ(crusher->broken, 1); // the pieces are not breakable themselves
}

} // namespace
} // namespace sb
