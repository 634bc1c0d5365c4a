// The cloths of the shipped cloth and hair levels, one physics step at a time:
// ours (ClothSim in the engine's PhysicsWorld, stepped by engine frames of one
// step each) against Bullet's soft-body cloth of the same particle count and
// solver passes, as a peer in the same run. The dress is read from
// data/scenes/Cloth.json (a tube of 1,040 particles hanging from its top rows
// over the mannequin's capsule, the mannequin turning); the wig from
// data/scenes/Hair.json (its strands over the head's sphere, the head bobbing).
// Bullet's peers hang the same way from fixed nodes over the same static shape.
//
// Each of our runs also counts the heap allocations of its steady steps: none.
#include "bench/common/HeapCount.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/CapsuleShape.h"
#include "engine/physics/ClothSim.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereShape.h"

#include <BulletSoftBody/btDefaultSoftBodySolver.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace sb;
using nlohmann::json;

constexpr float kDt = 0.02f;
constexpr int kWarmSteps = 100;
constexpr int kCountedSteps = 200;

// The ClothSim fields of one cloth of a shipped scene.
struct ClothSpec {
    Vec3 position; // world, of the cloth's object (its parents have no turn)
    Vec3 rotation; // Euler degrees
    Vec3 scale{1, 1, 1};
    json fields;
};

Vec3 vec3(const json& j, Vec3 fallback) {
    return j.is_array() && j.size() == 3 ? Vec3{j[0].get<float>(), j[1].get<float>(), j[2].get<float>()} : fallback;
}

// Every ClothSim of the scene file, with its object's place summed up its parents
// (the shipped levels move their cloths by offsets only).
std::vector<ClothSpec> clothsOf(const std::string& scene) {
    std::ifstream in(std::string(SB_SOURCE_DIR) + "/data/scenes/" + scene);
    json doc = json::parse(in, nullptr, false);
    std::vector<ClothSpec> out;
    auto walk = [&](auto& self, const json& o, Vec3 at) -> void {
        Vec3 here = at + vec3(o.value("position", json()), {});
        for (const json& c : o.value("components", json::array()))
            if (c.value("type", "") == "ClothSim")
                out.push_back({here, vec3(o.value("rotation", json()), {}), vec3(o.value("scale", json()), {1, 1, 1}),
                               c.value("fields", json::object())});
        for (const json& ch : o.value("children", json::array())) self(self, ch, here);
    };
    if (doc.is_object())
        for (const json& o : doc.value("objects", json::array())) walk(walk, o, {});
    return out;
}

ClothSim* makeCloth(Scene& scene, const ClothSpec& spec, Collider3D* collider) {
    SceneObject* o = scene.createObject("Cloth");
    o->setActive(false);
    o->transform().setPosition(spec.position);
    o->transform().setRotation(Quat::fromEuler(spec.rotation));
    o->transform().setLocalScale(spec.scale);
    auto* c = o->addComponent<ClothSim>();
    const json& f = spec.fields;
    c->shape = f.value("shape", "Sheet") == "Tube" ? ClothShape::Tube : ClothShape::Sheet;
    c->shapeSize = vec3(f.value("shapeSize", json()), {1, 1, 1});
    c->columns = f.value("columns", 10);
    c->rows = f.value("rows", 10);
    c->pinnedRows = f.value("pinnedRows", 0);
    c->bendingStiffness = f.value("bendingStiffness", 0.0f);
    c->damping = f.value("damping", 0.0f);
    c->colliders = {Ref<Collider3D>(collider)};
    o->setActive(true);
    return c;
}

// --- ours -------------------------------------------------------------------------------

struct OurWorld {
    OurWorld() {
        Log::setEcho(false);
        engine.addSystem(&world);
        scene = &engine.startEmptyScene("Bench");
    }
    ~OurWorld() { engine.shutdown(); }
    Engine engine;
    PhysicsWorld world{engine};
    Scene* scene = nullptr;
    std::vector<ClothSim*> cloths;
    SceneObject* mover = nullptr;
    int particles() const {
        int n = 0;
        for (const ClothSim* c : cloths) n += c->particleCount();
        return n;
    }
};

void dress(OurWorld& w) {
    // The mannequin: the dress's own capsule, turning as the player turns it.
    SceneObject* body = w.scene->createObject("Mannequin");
    auto* capsule = body->addComponent<CapsuleShape>();
    capsule->radius = 0.4f;
    capsule->height = 3;
    capsule->center = {0, 1.5f, 0};
    for (const ClothSpec& s : clothsOf("Cloth.json")) {
        ClothSim* c = makeCloth(*w.scene, s, capsule);
        c->object().transform().setParent(&body->transform(), true);
        w.cloths.push_back(c);
    }
    w.mover = body;
}

void wig(OurWorld& w) {
    SceneObject* head = w.scene->createObject("Head");
    head->transform().setPosition({0, 3, 0});
    auto* sphere = head->addComponent<SphereShape>();
    sphere->radius = 0.76f;
    for (ClothSpec s : clothsOf("Hair.json")) {
        s.position = s.position - Vec3{0, 3, 0}; // below the head, which moves
        ClothSim* c = makeCloth(*w.scene, s, sphere);
        c->object().transform().setParent(&head->transform(), false);
        c->setEnabled(true);
        w.cloths.push_back(c);
    }
    w.mover = head;
}

void moveOurs(OurWorld& w, int step) {
    if (w.cloths.size() == 1) w.mover->transform().rotate(Vec3{0, 3, 0});
    else w.mover->transform().setPosition({0, 3 + 0.5f * std::sin(float(step) * 0.1f), 0});
}

void runOurs(benchmark::State& state, void (*build)(OurWorld&)) {
    OurWorld w;
    build(w);
    int step = 0;
    for (; step < kWarmSteps; ++step) {
        moveOurs(w, step);
        w.engine.frame(kDt);
    }
    // Steady steps, counted apart from the timing loop (which allocates for itself).
    const long long before = sbbench::heapAllocations();
    for (int i = 0; i < kCountedSteps; ++i, ++step) {
        moveOurs(w, step);
        w.engine.frame(kDt);
    }
    const long long allocations = sbbench::heapAllocations() - before;
    for (auto _ : state) {
        moveOurs(w, step++);
        w.engine.frame(kDt);
    }
    state.counters["particles"] = double(w.particles());
    state.counters["allocsPerStep"] = double(allocations) / kCountedSteps;
}

void BM_Dress_ClothSim(benchmark::State& state) { runOurs(state, dress); }
void BM_Wig_ClothSim(benchmark::State& state) { runOurs(state, wig); }

// --- Bullet's soft bodies ---------------------------------------------------------------

struct BulletWorld {
    BulletWorld() : dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config, &softSolver) {
        world.setGravity(btVector3(0, -9.81f, 0));
        info.m_gravity = world.getGravity();
        info.m_sparsesdf.Initialize();
        info.air_density = 1.2f;
    }
    ~BulletWorld() {
        for (btSoftBody* b : bodies) {
            world.removeSoftBody(b);
            delete b;
        }
        for (auto& r : rigids) world.removeRigidBody(r.get());
    }
    // A static shape the cloth meets, moved by hand like our mover.
    btRigidBody* addStatic(btCollisionShape* shape, btVector3 at) {
        shapes.emplace_back(shape);
        btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, shape);
        ci.m_startWorldTransform.setOrigin(at);
        rigids.push_back(std::make_unique<btRigidBody>(ci));
        rigids.back()->setCollisionFlags(rigids.back()->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        rigids.back()->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(rigids.back().get());
        return rigids.back().get();
    }
    void add(btSoftBody* b, int iterations) {
        b->m_cfg.piterations = iterations;
        b->m_cfg.collisions = btSoftBody::fCollision::SDF_RS;
        b->m_cfg.kDP = 0.02f;
        b->getCollisionShape()->setMargin(0.02f);
        b->setTotalMass(float(b->m_nodes.size()) * 0.01f);
        world.addSoftBody(b);
        bodies.push_back(b);
    }
    int particles() const {
        int n = 0;
        for (const btSoftBody* b : bodies) n += b->m_nodes.size();
        return n;
    }

    btSoftBodyRigidBodyCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDefaultSoftBodySolver softSolver;
    btSoftRigidDynamicsWorld world;
    btSoftBodyWorldInfo& info = world.getWorldInfo();
    std::vector<btSoftBody*> bodies;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> rigids;
    btRigidBody* mover = nullptr;
};

// The dress as a tube of the same rows and columns, its top rows fixed.
void bulletDress(BulletWorld& w) {
    const ClothSpec s = clothsOf("Cloth.json").at(0);
    const int cols = s.fields.value("columns", 10), rows = s.fields.value("rows", 10);
    const int pinned = s.fields.value("pinnedRows", 0);
    const Vec3 size = vec3(s.fields.value("shapeSize", json()), {1, 1, 1});
    std::vector<btVector3> x;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            float v = float(r) / float(rows - 1), a = 2 * kPi * float(c) / float(cols);
            float radius = size.x + (size.z - size.x) * v;
            x.emplace_back(std::sin(a) * radius, s.position.y + size.y * v, -std::cos(a) * radius);
        }
    std::vector<btScalar> m(x.size(), 1);
    auto* b = new btSoftBody(&w.info, int(x.size()), x.data(), m.data());
    auto id = [cols](int r, int c) { return r * cols + (c % cols); };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            b->appendLink(id(r, c), id(r, c + 1));
            if (r + 1 < rows) {
                b->appendLink(id(r, c), id(r + 1, c));
                b->appendFace(id(r, c), id(r + 1, c), id(r, c + 1));
                b->appendFace(id(r, c + 1), id(r + 1, c), id(r + 1, c + 1));
            }
        }
    b->generateBendingConstraints(2);
    for (int r = rows - pinned; r < rows; ++r)
        for (int c = 0; c < cols; ++c) b->setMass(id(r, c), 0);
    w.add(b, 4);
    w.mover = w.addStatic(new btCapsuleShape(0.4f, 2.2f), btVector3(0, s.position.y + 1.5f, 0));
}

// The wig's strands as patches of the same size, each fixed along its top edge.
void bulletWig(BulletWorld& w) {
    for (const ClothSpec& s : clothsOf("Hair.json")) {
        const int cols = s.fields.value("columns", 10), rows = s.fields.value("rows", 10);
        const Vec3 size = vec3(s.fields.value("shapeSize", json()), {1, 1, 1});
        const float len = size.y * s.scale.y, half = size.x * 0.5f;
        const btVector3 at(s.position.x, s.position.y, s.position.z);
        btSoftBody* b = btSoftBodyHelpers::CreatePatch(w.info, at + btVector3(-half, len, 0),
                                                       at + btVector3(half, len, 0), at + btVector3(-half, 0, 0),
                                                       at + btVector3(half, 0, 0), cols, rows, 1 + 2, true);
        w.add(b, 4);
    }
    w.mover = w.addStatic(new btSphereShape(0.76f), btVector3(0, 3, 0));
}

void moveBullet(BulletWorld& w, int step) {
    btTransform t = w.mover->getWorldTransform();
    if (w.bodies.size() == 1) t.setRotation(t.getRotation() * btQuaternion(btVector3(0, 1, 0), 3 * kDegToRad));
    else t.setOrigin(btVector3(0, 3 + 0.5f * std::sin(float(step) * 0.1f), 0));
    w.mover->getMotionState() ? w.mover->getMotionState()->setWorldTransform(t) : w.mover->setWorldTransform(t);
}

void runBullet(benchmark::State& state, void (*build)(BulletWorld&)) {
    auto w = std::make_unique<BulletWorld>();
    build(*w);
    int step = 0;
    for (; step < kWarmSteps; ++step) {
        moveBullet(*w, step);
        w->world.stepSimulation(kDt, 0, kDt);
    }
    for (auto _ : state) {
        moveBullet(*w, step++);
        w->world.stepSimulation(kDt, 0, kDt);
    }
    state.counters["particles"] = double(w->particles());
}

void BM_Dress_BulletSoftBody(benchmark::State& state) { runBullet(state, bulletDress); }
void BM_Wig_BulletSoftBody(benchmark::State& state) { runBullet(state, bulletWig); }

} // namespace

BENCHMARK(BM_Dress_ClothSim)->Unit(benchmark::kMicrosecond)->MinTime(1);
BENCHMARK(BM_Dress_BulletSoftBody)->Unit(benchmark::kMicrosecond)->MinTime(1);
BENCHMARK(BM_Wig_ClothSim)->Unit(benchmark::kMicrosecond)->MinTime(1);
BENCHMARK(BM_Wig_BulletSoftBody)->Unit(benchmark::kMicrosecond)->MinTime(1);

BENCHMARK_MAIN();
