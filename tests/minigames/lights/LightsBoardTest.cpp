// The lights check: boards read from scene files through the engine's loader,
// judged by the solver; and the shipped levels, each winnable and none lit at load.
#include "minigames/lights/LightsBoard.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace sb;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// A repeated id in `switches` is kept in the JSON, and an empty vector gives a bulb wired to
// nothing; both are used as edge cases below.
json light(int id, const std::string& name, std::vector<int> switches, bool isOn) {
    // nlohmann/json makes an object of a braced list when each element is a pair starting with a
    // string, and an array otherwise. The extra braces around the component therefore keep
    // "components" an array of one.
    return {{"id", id},
            {"name", name},
            {"components", {{{"type", "Kexo_Light"}, {"fields", {{"connectedSwitchs", switches}, {"isOn", isOn}}}}}}};
}

// The switch is at index 0 of "components" and the optional collider after it. Tests that edit a
// lever through ["components"][0] rely on that order.
json lever(int id, const std::string& name, bool collider = true) {
    json o = {{"id", id}, {"name", name}, {"components", {{{"type", "Kexo_Switch"}}}}};
    if (collider) o["components"].push_back({{"type", "BoxShape"}});
    return o;
}

// The controller takes id 1, so the boards number their bulbs from 10 and their switches from 20
// to keep ids unique within a scene.
json controller(bool hasStarted = true) {
    return {{"id", 1},
            {"name", "Controller"},
            {"components", {{{"type", "Kexo_LevelController"}, {"fields", {{"hasStarted", hasStarted}}}}}}};
}

// A data folder whose build list is the loader and the given boards.
class CheckData : public ::testing::Test {
protected:
    // The folder name carries the test's name, so tests running side by side in separate processes
    // do not share files. Clearing it first drops what an interrupted run may have left behind.
    void SetUp() override {
        Log::setEcho(false);
        dir = fs::temp_directory_path() /
              ("sb-lights-check-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
        std::ofstream(dir / "scenes/Loader.json") << R"({"name": "Loader", "objects": []})";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Writes each object list as its own scene and the build list last. The first list becomes
    // Board1 at build index 1, because the loader holds index 0; that is the [1] seen in the
    // report.
    void boards(const std::vector<json>& objectLists) {
        json build = {{"scenes", {"scenes/Loader.json"}}};
        for (size_t i = 0; i < objectLists.size(); ++i) {
            std::string path = "scenes/Board" + std::to_string(i + 1) + ".json";
            std::ofstream(dir / path) << json{
                {"name", "Board" + std::to_string(i + 1)},
                {"objects", objectLists[i]}}.dump();
            build["scenes"].push_back(path);
        }
        std::ofstream(dir / "build.json") << build.dump();
    }
    // For tests with a single board. The expectations are not fatal, so an empty result has to be
    // caught before front(), and a default check is returned instead.
    LightsLevelCheck only() {
        std::vector<std::string> errors;
        auto levels = checkLightsLevels(dir.string(), errors);
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(levels.size(), 1u);
        return levels.empty() ? LightsLevelCheck{} : levels.front();
    }
    // Returns the printed text and, when `code` is given, the exit code: the tests expect 0 when
    // each board passes and 1 otherwise.
    std::string report(int* code = nullptr) {
        std::ostringstream out;
        int c = runLightsCheck(dir.string(), out);
        if (code) *code = c;
        return out.str();
    }

    fs::path dir;
};

} // namespace

// B needs an odd number of Middle taps. Middle also lights A, so Left must stay even, and C,
// already on, then needs Right even. One tap on Middle, index 1, is thus the shortest answer.
TEST_F(CheckData, SolvableBoardGivesTheFewestTapsAsSwitchPaths) {
    boards({{controller(), light(10, "A", {20, 21}, false), light(11, "B", {21}, false), light(12, "C", {20, 22}, true),
             lever(20, "Left"), lever(21, "Middle"), lever(22, "Right")}});
    LightsLevelCheck c = only();
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(c.board.bulbPaths, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(c.board.switchPaths, (std::vector<std::string>{"Left", "Middle", "Right"}));
    EXPECT_EQ(c.solution.taps, (std::vector<int>{1}));
    int code = -1;
    std::string text = report(&code);
    EXPECT_EQ(code, 0);
    EXPECT_NE(text.find("[1] scenes/Board1.json: solvable in 1 tap (3 bulbs, 3 switches): Middle"), std::string::npos)
        << text;
}

// Two kinds of failure are told apart. Orphan has no switch, and Cancelled is flipped twice by
// each S2 tap, so neither can ever change. On the second board one switch flips both bulbs, so Lit
// and Dark stay opposite, though each can be lit alone.
TEST_F(CheckData, UnsolvableBoardNamesTheBulbs) {
    boards({{controller(), light(10, "Fine", {20}, false), light(11, "Orphan", {}, false),
             light(12, "Cancelled", {21, 21}, false), lever(20, "S1"), lever(21, "S2")},
            {controller(), light(10, "Lit", {20}, true), light(11, "Dark", {20}, false), lever(20, "Only")}});
    int code = -1;
    std::string text = report(&code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(text.find("scenes/Board1.json: unsolvable"), std::string::npos) << text;
    EXPECT_NE(text.find("never lit: Orphan, Cancelled"), std::string::npos) << text;
    EXPECT_NE(text.find("scenes/Board2.json: unsolvable"), std::string::npos) << text;
    EXPECT_NE(text.find("cannot all be lit together: Lit, Dark"), std::string::npos) << text;
}

// Tapping S1 flips A twice, which leaves it dark, and flips B once. B needs S1, so A must get its
// light from S2, and both switches are tapped. Dropping the repeat would make S1 alone look like a
// win.
TEST_F(CheckData, SwitchListedTwiceCountsTwice) {
    boards({{controller(), light(10, "A", {20, 20, 21}, false), light(11, "B", {20}, false), lever(20, "S1"),
             lever(21, "S2")}});
    LightsLevelCheck c = only();
    EXPECT_EQ(c.board.puzzle.bulbs[0].switches, (std::vector<int>{0, 0, 1}));
    ASSERT_TRUE(c.solution.solvable);
    EXPECT_EQ(c.solution.taps, (std::vector<int>{0, 1}));
}

// A board that is already won is solvable, yet ok() must still refuse it. Testing solvable alone
// would let such a board through.
TEST_F(CheckData, BoardLitAtLoadFailsTheCheck) {
    boards({{controller(), light(10, "A", {20}, true), lever(20, "S1")}});
    EXPECT_TRUE(only().solution.solvable);
    EXPECT_FALSE(only().ok());
    int code = -1;
    EXPECT_NE(report(&code).find("every bulb is lit at load"), std::string::npos);
    EXPECT_EQ(code, 1);
}

TEST_F(CheckData, SceneDataListenersOfATapAreFollowed) {
    // Tapping S1 also toggles bulb Extra (a ToggleLight listener) and taps S2 (a ToggleButton
    // listener), whose own listener taps S1 back, which is refused as it is in play. Tapping
    // S2 taps S1 in turn, so it reaches everything S1 reaches.
    json s1 = lever(20, "S1");
    // lever() writes no fields, so operator[] creates the "fields" object here.
    s1["components"][0]["fields"]["onToggleSwitch"] =
        json{{{"target", 12}, {"behaviour", "Kexo_Light"}, {"op", "ToggleLight"}},
             {{"target", 21}, {"behaviour", "Kexo_Switch"}, {"op", "ToggleButton"}}};
    json s2 = lever(21, "S2");
    s2["components"][0]["fields"]["onToggleSwitch"] =
        json{{{"target", 20}, {"behaviour", "Kexo_Switch"}, {"op", "ToggleButton"}}};
    // Extra is wired to no switch, so only the ToggleLight listener can reach it. In the same way,
    // B is reached from S1 only through the ToggleButton listener.
    boards({{controller(), light(10, "A", {20}, false), light(11, "B", {21}, false), light(12, "Extra", {}, false), s1,
             s2}});
    LightsLevelCheck c = only();
    ASSERT_EQ(c.board.puzzle.bulbs.size(), 3u);
    // Column 0 (S1) reaches A, B (through S2) and Extra; column 1 (S2) reaches B, A and Extra (through S1).
    auto count = [&](size_t bulb, int sw) {
        // The list keeps repeats, so occurrences are counted rather than mere presence. A 1 shows
        // that the S1 and S2 loop ended without adding a bulb a second time.
        const auto& l = c.board.puzzle.bulbs[bulb].switches;
        return std::count(l.begin(), l.end(), sw);
    };
    EXPECT_EQ(count(0, 0), 1);
    EXPECT_EQ(count(1, 0), 1);
    EXPECT_EQ(count(2, 0), 1);
    EXPECT_EQ(count(0, 1), 1);
    EXPECT_EQ(count(1, 1), 1);
    EXPECT_EQ(count(2, 1), 1);
    ASSERT_TRUE(c.solution.solvable);
    // Both columns are equal, so one tap on either switch wins; the expected answer is the one
    // with the lower index.
    EXPECT_EQ(c.solution.taps, (std::vector<int>{0}));
}

// A is wired to four switches, three of them out of reach for a different reason: no collider, a
// disabled component, an inactive object. Good is listed second but becomes index 0, since indices
// are given to the kept switches only.
TEST_F(CheckData, SwitchesNoPressCanReachAreLeftOut) {
    json disabled = lever(22, "Disabled");
    disabled["components"][0]["enabled"] = false;
    json hidden = lever(23, "Hidden");
    hidden["active"] = false;
    boards({{controller(), light(10, "A", {20, 21, 22, 23}, false), lever(20, "Bare", false), lever(21, "Good"),
             disabled, hidden}});
    LightsLevelCheck c = only();
    EXPECT_EQ(c.board.switchPaths, (std::vector<std::string>{"Good"}));
    EXPECT_EQ(c.solution.taps, (std::vector<int>{0}));
    std::string notes;
    for (const std::string& n : c.board.notes) notes += n + "\n";
    EXPECT_NE(notes.find("Bare: no enabled collider"), std::string::npos) << notes;
    EXPECT_NE(notes.find("Disabled: the switch is disabled"), std::string::npos) << notes;
    EXPECT_NE(notes.find("wired to Hidden, which is not active"), std::string::npos) << notes;
}

// The first board has a controller that has not started, the second has no controller at all. Both
// reasons must appear in one report, so a blocked board does not end the check.
TEST_F(CheckData, BoardsThatCannotBePlayedAreBlocked) {
    boards({{controller(false), light(10, "A", {20}, false), lever(20, "S1")},
            {light(10, "A", {20}, false), lever(20, "S1")}});
    int code = -1;
    std::string text = report(&code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(text.find("Controller: hasStarted is off"), std::string::npos) << text;
    EXPECT_NE(text.find("no active Kexo_LevelController"), std::string::npos) << text;
}

// Id 77 belongs to no object in the first scene, which makes the level unreadable and the exit
// code 1. The second scene has no lights components, so it must not be mentioned at all.
TEST_F(CheckData, UnreadableLightsLevelIsReportedAndOtherScenesAreSkipped) {
    boards({{controller(), light(10, "A", {77}, false), lever(20, "S1")}, {{{"id", 5}, {"name", "NotLights"}}}});
    int code = -1;
    std::string text = report(&code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(text.find("scenes/Board1.json: cannot be read"), std::string::npos) << text;
    EXPECT_EQ(text.find("Board2"), std::string::npos) << text;
}

// boards() is not called, so the folder holds the loader scene but no build.json.
TEST_F(CheckData, MissingBuildListIsAnError) {
    int code = -1;
    std::string text = report(&code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(text.find("build.json"), std::string::npos) << text;
}

TEST(LightsShipped, EveryLevelCanBeWonAndNoneIsLitAtLoad) {
    Log::setEcho(false);
    std::string data = std::string(SB_SOURCE_DIR) + "/data";
    std::vector<std::string> errors;
    std::vector<LightsLevelCheck> levels = checkLightsLevels(data, errors);
    EXPECT_TRUE(errors.empty());
    // Fatal, because front(), back() and the neighbour comparison below need a filled list.
    ASSERT_GE(levels.size(), 3u);
    for (const LightsLevelCheck& c : levels) {
        SCOPED_TRACE(c.scenePath);
        ASSERT_TRUE(c.readable);
        EXPECT_TRUE(c.board.blockers.empty());
        // A note does not make a board unsolvable, as the left-out switches above show, so shipped
        // levels are held to having none as a separate condition.
        EXPECT_TRUE(c.board.notes.empty());
        EXPECT_TRUE(c.solution.solvable);
        EXPECT_FALSE(c.solution.solvedAtStart);
        EXPECT_TRUE(c.solution.minimal);
        EXPECT_GE(c.solution.taps.size(), 2u) << "one tap would be no puzzle";
    }
    // Rising difficulty: from three bulbs and two switches to eight bulbs and five switches or more.
    EXPECT_EQ(levels.front().board.bulbPaths.size(), 3u);
    EXPECT_EQ(levels.front().board.switchPaths.size(), 2u);
    EXPECT_GE(levels.back().board.bulbPaths.size(), 8u);
    EXPECT_GE(levels.back().board.switchPaths.size(), 5u);
    // Neighbours are compared from the second level on. Equal sizes pass, so a level may match the
    // one before it but never fall below it in bulbs, switches or taps.
    for (size_t i = 1; i < levels.size(); ++i) {
        EXPECT_GE(levels[i].board.bulbPaths.size(), levels[i - 1].board.bulbPaths.size());
        EXPECT_GE(levels[i].board.switchPaths.size(), levels[i - 1].board.switchPaths.size());
        EXPECT_GE(levels[i].solution.taps.size(), levels[i - 1].solution.taps.size());
    }
    std::ostringstream out;
    EXPECT_EQ(runLightsCheck(data, out), 0) << out.str();
}
