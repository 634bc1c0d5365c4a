// 1,000 and 5,000 boxes dropped in stacks on a ground and stepped for 2 s of 0.02 s steps:
// once through the engine (Engine + PhysicsWorld + scene objects with RigidBody3D
// and BoxShape) and once straight on Bullet with the same settings. Prints the
// ratio of the two; the engine's bookkeeping should cost at most 3 % (nothing
// listens for contacts here, so none are gathered). Both worlds are built alike
// (same settings, same insertion order, the ground asleep like the engine's
// static colliders), so they simulate exactly the same motion: the program
// checks that, and the ratio then measures only the engine's own work.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody3D.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace sb;

constexpr int kSteps = 100;
constexpr float kDt = 0.02f;

// Ten by ten stacks, ten boxes high, a little apart so that they fall and settle.
// Sum of the final box positions of the last run of each world, by number of boxes.
std::map<int, double> engineChecksum, bulletChecksum;

Vec3 placeOf(int i) {
    return {float(i % 10) * 1.5f - 7, 0.6f + float(i / 100) * 1.2f, float((i / 10) % 10) * 1.5f - 7};
}

// The measured stepping of each world, apart so that an instruction count can take
// exactly it: valgrind --tool=callgrind --toggle-collect='*stepEngineWorld*' (or
// '*stepBulletWorld*'), one run for each benchmark.
[[gnu::noinline]] void stepEngineWorld(Engine& engine) {
    for (int s = 0; s < kSteps; ++s) engine.frame(kDt);
}
[[gnu::noinline]] void stepBulletWorld(btDiscreteDynamicsWorld& world) {
    for (int s = 0; s < kSteps; ++s) world.stepSimulation(kDt, 0, kDt);
}

void BM_EngineWorld(benchmark::State& state) {
    Log::setEcho(false);
    const int bodyCount = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Engine>();
        auto world = std::make_unique<PhysicsWorld>(*engine);
        engine->addSystem(world.get());
        Scene& scene = engine->startEmptyScene("Bench");
        SceneObject* ground = scene.createObject("Ground");
        ground->transform().setPosition({0, -0.5f, 0});
        ground->addComponent<BoxShape>()->size = {100, 1, 100};
        for (int i = 0; i < bodyCount; ++i) {
            SceneObject* o = scene.createObject("Box");
            o->transform().setPosition(placeOf(i));
            o->addComponent<RigidBody3D>();
            o->addComponent<BoxShape>();
        }
        engine->frame(kDt); // builds the Bullet side; not part of the stepping measured
        state.ResumeTiming();
        stepEngineWorld(*engine);
        state.PauseTiming();
        double& sum = engineChecksum[bodyCount];
        sum = 0;
        for (size_t r = 1; r < scene.roots().size(); ++r) {
            Vec3 p = scene.roots()[r]->position();
            sum += double(p.x) + double(p.y) + double(p.z);
        }
        world.reset();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["steps"] = kSteps;
}

// The same world on Bullet alone, with the settings the engine gives its bodies.
void BM_BulletWorld(benchmark::State& state) {
    const int bodyCount = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto config = std::make_unique<btDefaultCollisionConfiguration>();
        auto dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
        auto broadphase = std::make_unique<btDbvtBroadphase>();
        auto solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        auto world =
            std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
        world->setForceUpdateAllAabbs(false);
        world->setGravity(btVector3(0, -9.81f, 0));
        btBoxShape groundShape(btVector3(50, 0.5f, 50));
        btCollisionObject ground;
        ground.setCollisionShape(&groundShape);
        ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        ground.setFriction(0.6f);
        ground.forceActivationState(ISLAND_SLEEPING);
        btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
        btVector3 inertia;
        boxShape.calculateLocalInertia(1, inertia);
        const float angularDamping = 1 - std::pow(1 / (1 + 0.05f * kDt), 1 / kDt);
        std::vector<std::unique_ptr<btRigidBody>> bodies;
        for (int i = 0; i < bodyCount; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &boxShape, inertia);
            auto body = std::make_unique<btRigidBody>(info);
            Vec3 p = placeOf(i);
            body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            body->setFriction(0.6f);
            body->setDamping(0, angularDamping);
            body->setSleepingThresholds(0.1f, 0.1f);
            world->addRigidBody(body.get());
            bodies.push_back(std::move(body));
        }
        world->addCollisionObject(&ground);
        world->stepSimulation(kDt, 0, kDt);
        state.ResumeTiming();
        stepBulletWorld(*world);
        state.PauseTiming();
        double& sum = bulletChecksum[bodyCount];
        sum = 0;
        for (auto& b : bodies) {
            const btVector3& p = b->getWorldTransform().getOrigin();
            sum += double(p.x()) + double(p.y()) + double(p.z());
        }
        for (auto& b : bodies) world->removeRigidBody(b.get());
        world->removeCollisionObject(&ground);
        state.ResumeTiming();
    }
    state.counters["steps"] = kSteps;
}

BENCHMARK(BM_EngineWorld)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_BulletWorld)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// Keeps each benchmark's time per iteration so that the ratio can be printed:
// the median when the benchmarks run with repetitions (never the mean, the
// standard deviation or the coefficient of variation), else the one run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const std::string name = r.run_name.function_name + "/" + r.run_name.args;
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median") medians[name] = r.GetAdjustedRealTime();
            } else {
                singles[name] = r.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double timeOf(const std::string& name) const {
        if (auto it = medians.find(name); it != medians.end()) return it->second;
        if (auto it = singles.find(name); it != singles.end()) return it->second;
        return 0;
    }
    std::map<std::string, double> medians, singles;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int bodies : {1000, 5000}) {
        const std::string arg = "/" + std::to_string(bodies);
        double engineTime = reporter.timeOf("BM_EngineWorld" + arg),
               bulletTime = reporter.timeOf("BM_BulletWorld" + arg);
        if (engineTime > 0 && bulletTime > 0) {
            double ratio = engineTime / bulletTime;
            std::printf("%d bodies: engine / bullet stepping time: %.3f (target <= 1.03)\n", bodies, ratio);
            std::printf("%d bodies: same motion in both worlds: %s\n", bodies,
                        engineChecksum[bodies] == bulletChecksum[bodies] ? "yes" : "NO");
        }
    }
    benchmark::Shutdown();
    return 0;
}
