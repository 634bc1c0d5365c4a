/*
 * Runs emitter settings through the real scene loader: a helper writes a one-object scene to a
 * temporary folder, has readSceneFile parse it and hands back the result. One test loads a full
 * set of fields and compares them on the finished component. The other feeds in one bad value at a
 * time and expects no scene, plus a problem that names both the place and the reason. Nothing is
 * simulated here, so no engine is needed.
 */
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/particles/ParticleEmitter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace sb {
namespace {

namespace fs = std::filesystem;

// Reads a scene of one object carrying a ParticleEmitter with `fields`, from a data
// folder of the test's own.
SceneFileResult loadEmitter(const std::string& fields) {
    // The running test's name keeps its folder apart from those of other tests. It is null outside
    // a running test, so call this from a test body.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path dir = fs::temp_directory_path() / (std::string("sb_particles_") + info->name());
    // An aborted earlier run may have left files behind.
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before it is read. The text of `fields` is pasted in raw and has to be a whole JSON
    // object.
    std::ofstream(dir / "scenes/T.json")
        << R"({"name": "T", "objects": [{"id": 1, "name": "Fx", "components": [{"type": "ParticleEmitter", "fields": )"
        << fields << "}]}]}";
    SceneFileResult r = readSceneFile(nullptr, dir.string(), "scenes/T.json", 0);
    fs::remove_all(dir);
    return r;
}

TEST(ParticleData, EveryFieldReadsFromSceneData) {
    Log::setEcho(false);
    SceneFileResult r = loadEmitter(R"({
        "duration": 1.5, "looping": false, "playOnAwake": false,
        "startLifetime": [0.8, 1.2], "startSpeed": 4, "startSize": [0.1, 0.2],
        "startRotation": [0, 180], "rotationSpeed": 90,
        "startColor": [1, 0.5, 0], "startColorChoices": [[1, 0, 0], [0, 1, 0, 0.5]],
        "colorOverLifetime": [[0, [1, 1, 1, 1]], [1, [1, 1, 1, 0]]],
        "sizeOverLifetime": [[0, 1], [1, 0]],
        "gravityModifier": 0.3, "rateOverTime": 0,
        "bursts": [[0, 40], {"time": 0.5, "count": 10}],
        "shape": "sphere", "shapeRadius": 0.25, "shapeAngle": 10,
        "simulationSpace": "world", "maxParticles": 64, "seed": 5})");
    ASSERT_TRUE(r.scene) << (r.problems.empty() ? "" : describe(r.problems[0]));
    auto* ps = r.scene->find("Fx")->getComponent<ParticleEmitter>();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->duration, 1.5f);
    EXPECT_FALSE(ps->looping);
    EXPECT_FALSE(ps->playOnAwake);
    EXPECT_EQ(ps->startLifetime.min, 0.8f);
    EXPECT_EQ(ps->startLifetime.max, 1.2f);
    // A single number fills both ends of a range: 4 reads as min 4, max 4.
    EXPECT_EQ(ps->startSpeed.min, 4.0f);
    EXPECT_EQ(ps->startSpeed.max, 4.0f);
    EXPECT_EQ(ps->startRotation.max, 180.0f);
    EXPECT_EQ(ps->rotationSpeed.min, 90.0f);
    // Three components leave alpha at 1; the second colour choice below gives its own, 0.5.
    EXPECT_EQ(ps->startColor, ColorRgba(1, 0.5f, 0, 1));
    ASSERT_EQ(ps->startColorChoices.size(), 2u);
    EXPECT_EQ(ps->startColorChoices[1], ColorRgba(0, 1, 0, 0.5f));
    EXPECT_NEAR(ps->colorOverLifetime.evaluate(0.5f).a, 0.5f, 1e-6f);
    // The keys run from 1 at time 0 to 0 at time 1, so a quarter of the way along gives 0.75.
    EXPECT_NEAR(ps->sizeOverLifetime.evaluate(0.25f), 0.75f, 1e-6f);
    EXPECT_EQ(ps->gravityModifier, 0.3f);
    // A burst may be written as a [time, count] pair or as an object, and both forms may share one
    // list.
    ASSERT_EQ(ps->bursts.size(), 2u);
    EXPECT_EQ(ps->bursts[0].count, 40);
    EXPECT_EQ(ps->bursts[1].time, 0.5f);
    EXPECT_EQ(ps->bursts[1].count, 10);
    EXPECT_EQ(ps->shape, ParticleShape::Sphere);
    EXPECT_EQ(ps->shapeRadius, 0.25f);
    EXPECT_EQ(ps->simulationSpace, ParticleSpace::World);
    EXPECT_EQ(ps->maxParticles, 64);
    EXPECT_EQ(ps->seed, 5);
}

TEST(ParticleData, BadValuesRefuseTheSceneWithThePathAndReason) {
    Log::setEcho(false);
    // `where` and `reason` are fragments to be found in a problem's path and reason, not the full
    // texts.
    struct Row {
        const char* fields;
        const char* where;
        const char* reason;
    };
    const Row rows[] = {
        {R"({"startSpeed": [3, 1]})", "fields/startSpeed", "min is above its max"},
        {R"({"startSpeed": [1, 2, 3]})", "fields/startSpeed", "a number or [min, max]"},
        {R"({"startSize": "big"})", "fields/startSize", "a number or [min, max]"},
        {R"({"bursts": [[0]]})", "fields/bursts/0", "a burst is"},
        {R"({"bursts": [{"time": 0, "count": 2.5}]})", "fields/bursts/0/count", "expected an integer"},
        {R"({"bursts": [{"time": 0, "amount": 3}]})", "fields/bursts/0/amount", "unknown key in a burst"},
        {R"({"bursts": [[-1, 3]]})", "fields/bursts/0", "cannot be negative"},
        {R"({"shape": "donut"})", "fields/shape", "unknown value \"donut\""},
        {R"({"simulationSpace": "screen"})", "fields/simulationSpace", "unknown value \"screen\""},
        {R"({"colorOverLifetime": [[0.5]]})", "fields/colorOverLifetime/0", "[time, colour]"},
    };
    for (const Row& row : rows) {
        SceneFileResult r = loadEmitter(row.fields);
        EXPECT_FALSE(r.scene) << row.fields;
        bool matched = false;
        std::string all;
        for (const LoadProblem& p : r.problems) {
            all += describe(p) + "\n";
            // Path and reason must match within the same problem; two problems that each match one
            // half do not count. Further problems are tolerated.
            matched = matched ||
                      (p.path.find(row.where) != std::string::npos && p.reason.find(row.reason) != std::string::npos);
        }
        EXPECT_TRUE(matched) << row.fields << "\n" << all;
    }
}

} // namespace
} // namespace sb
