// The gravity switch and the hole cutter as a level file sets them up: the tap's
// records read from scene data with their references, and the validator's
// report of what is missing or misspelt.
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "minigames/misc/gravity/Wemo_PhysicsController.h"
#include "minigames/misc/hole/HoleChangePos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace sb;
namespace fs = std::filesystem;

namespace {

// Each test writes one level as JSON into a scratch directory, has readSceneFile parse it from
// disk, and then looks either at the scene that came back or at the list of problems. The
// directory is made before a test and removed after it, so tests share no files. No frame is run:
// the reading and its checks are all that is exercised.
struct SceneData : ::testing::Test {
    void SetUp() override {
        Log::setEcho(false);
        // The process id in the name keeps test processes running side by side out of each other's
        // files; the remove that follows clears what an earlier process with the same id left
        // behind.
        dir = fs::temp_directory_path() / ("sb-gravity-data-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
    }
    void TearDown() override { fs::remove_all(dir); }
    // A level of `objects`, after `before` (more objects and a comma) when given.
    SceneFileResult read(const char* objects, const char* before = "") {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before readSceneFile opens it.
        std::ofstream(dir / "scenes/Level.json") << R"({"name": "Level", "objects": [)" << before << objects << "]}";
        return readSceneFile(nullptr, dir.string(), "scenes/Level.json", 1);
    }
    // Both texts must be found in the same problem. They match anywhere in it, and an empty
    // `reason` matches every reason, so such a call checks the path alone.
    static bool reported(const SceneFileResult& r, const std::string& path, const std::string& reason) {
        for (const LoadProblem& p : r.problems)
            if (p.path.find(path) != std::string::npos && p.reason.find(reason) != std::string::npos) return true;
        return false;
    }
    fs::path dir;
};

// Ids 2 to 5 are taken here, so the object a test adds uses id 1.
const char* kMarkers = R"({"id": 2, "name": "A", "position": [0, 1, 0]}, {"id": 3, "name": "B"},
    {"id": 4, "name": "Bridge"}, {"id": 5, "name": "Gate"}, )";

TEST_F(SceneData, TheTapsRecordsAreReadWithTheirObjects) {
    SceneFileResult r = read(R"({"id": 1, "name": "Switch", "components": [
        {"type": "Wemo_PhysicsController", "fields": {"gPointA": 2, "gPointB": 3, "gravityForce": 12,
         "sceneObjects": [
           {"obj": 4, "positions": {"inUse": true, "startVector": [1, 2, 3], "endVector": [4, 5, 6]},
            "rotations": {"inUse": true, "endVector": [0, 0, 90]}},
           {"obj": 5, "scales": {"inUse": true, "endVector": [1, 0.5, 1]}}]}}]})",
                             kMarkers);
    ASSERT_TRUE(r.scene) << (r.problems.empty() ? "" : describe(r.problems[0]));
    auto* c = r.scene->findObjectOfType<Wemo_PhysicsController>(true);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->gravityForce, 12);
    ASSERT_EQ(c->sceneObjects.size(), 2u);
    const WemoObjects& bridge = c->sceneObjects[0];
    ASSERT_TRUE(bridge.obj);
    EXPECT_EQ(bridge.obj->name, "Bridge");
    EXPECT_TRUE(bridge.positions.inUse);
    EXPECT_EQ(bridge.positions.startVector, (Vec3{1, 2, 3}));
    EXPECT_EQ(bridge.positions.endVector, (Vec3{4, 5, 6}));
    EXPECT_TRUE(bridge.rotations.inUse);
    EXPECT_FALSE(bridge.scales.inUse) << "a part left out is not in use";
    EXPECT_EQ(c->sceneObjects[1].obj->name, "Gate");
    EXPECT_FALSE(c->sceneObjects[1].positions.inUse);
    // The file holds the number 2; the loaded reference leads to the transform of the object with
    // that id.
    EXPECT_EQ(c->gPointA->object().name, "A");
}

TEST_F(SceneData, MisspeltPartsAndMissingMarkersAreReported) {
    // Five mistakes in one file: `position` for `positions`, an id 99 that no object has, a string
    // for a flag, two numbers for a three-part vector, and no gPointA. All are expected from a
    // single read, so reading must go on after the first problem.
    SceneFileResult r = read(R"({"id": 1, "name": "Switch", "components": [
        {"type": "Wemo_PhysicsController", "fields": {"gPointB": 3, "sceneObjects": [
           {"obj": 4, "position": {"inUse": true}},
           {"obj": 99, "scales": {"inUse": "yes", "endVector": [1, 2]}}]}}]})",
                             kMarkers);
    EXPECT_FALSE(r.scene) << "refused whole";
    EXPECT_TRUE(reported(r, "sceneObjects/0/position", "unknown field of WemoObjects"));
    EXPECT_TRUE(reported(r, "sceneObjects/1/obj", ""));
    EXPECT_TRUE(reported(r, "sceneObjects/1/scales/inUse", ""));
    EXPECT_TRUE(reported(r, "sceneObjects/1/scales/endVector", ""));
    EXPECT_TRUE(reported(r, "gPointA", "missing required reference"));
}

TEST_F(SceneData, AHoleWithoutItsShapesIsReported) {
    SceneFileResult r = read(R"({"id": 1, "name": "Hole", "components": [
        {"type": "HoleChangePos", "fields": {"initialScale": 0.25}}]})");
    EXPECT_FALSE(r.scene);
    for (const char* field : {"hole2DCol", "ground2DCol", "generatedMeshCollider"})
        EXPECT_TRUE(reported(r, field, "missing required reference")) << field;
}

} // namespace
