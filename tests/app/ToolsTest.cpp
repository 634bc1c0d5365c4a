// The developer commands around the game: the scene schema, the validator's
// named paths and suggestions, lights boards inside validate, the analytics
// funnel report and the haptics plot.
#include "app/OutsideFile.h"
#include "app/Report.h"
#include "app/Schema.h"
#include "app/Tools.h"
#include "app/Validate.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "minigames/lights/LightsBoard.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

using namespace sb;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// A folder of its own per test and run.
class ToolsDir : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        // The test's name keeps the tests of one run apart, and the process id keeps two runs at
        // once apart, so neither can delete the other's files.
        dir = fs::temp_directory_path() /
              ("sb-tools-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
        // Process ids are used again in time, so a run that died before TearDown may have left a
        // folder of this very name. It is emptied first, or its old files would be read as this
        // test's own.
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
    }
    void TearDown() override { fs::remove_all(dir); }
    // Parent folders are made as needed, so a test can name a file in a new folder such as
    // players/ana. Writing a path again replaces its text. The stream is a temporary that closes
    // at the end of the statement, so the text is in the file before the next line reads it.
    void write(const std::string& rel, const std::string& text) {
        fs::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel) << text;
    }
    fs::path dir;
};

// Checks the eight-byte PNG signature and that more than 2000 bytes are there, so a bare header
// does not pass for a plot. A missing or shorter file fails the read, and the && then stops before
// file_size, which would throw for a missing file.
bool isPng(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    char magic[8] = {};
    in.read(magic, 8);
    return in && std::string(magic, 8) == "\x89PNG\r\n\x1a\n" && fs::file_size(p) > 2000;
}

// ---- schema

struct SchemaProbe : Behaviour {
    // The member initialisers are the defaults the schema is expected to report. 2.5 has an exact
    // binary form, so the float compares equal to the double 2.5 in the test; a default such as
    // 0.1 might not.
    float speed = 2.5f;
    int count = 3;
};
// Left out of SB_REGISTER on purpose of its test: the schema must lack this type until the test
// registers it itself.
struct SchemaProbeLater : Behaviour {
    std::string label = "late";
};

} // namespace

SB_REGISTER(SchemaProbe, Behaviour) {
    // One field carries a range and a meaning and the other carries neither, so the schema test
    // can check that limits appear where declared and are absent where not.
    t.field("speed", &SchemaProbe::speed, above(0), "metres per second").field("count", &SchemaProbe::count);
}

namespace {

TEST(Schema, EveryRegisteredFieldWithItsTypeAndDefault) {
    json s = sceneSchema();
    const json& probe = s["$defs"]["fields"]["SchemaProbe"]["properties"];
    EXPECT_EQ(probe["speed"]["type"], "number");
    EXPECT_EQ(probe["speed"]["default"], 2.5);
    EXPECT_EQ(probe["count"]["type"], "integer");
    EXPECT_EQ(probe["count"]["default"], 3);
    // In JSON Schema this makes a key outside the listed properties an error, so an editor using
    // the schema marks a misspelt field instead of accepting it.
    EXPECT_EQ(s["$defs"]["fields"]["SchemaProbe"]["additionalProperties"], false);
    // Event bindings and references have definitions of their own.
    EXPECT_EQ(s["$defs"]["event"]["type"], "array");
    EXPECT_TRUE(s["$defs"].contains("reference"));
    std::string md = fieldReference();
    EXPECT_NE(md.find("## SchemaProbe"), std::string::npos);
    // The range and the meaning declared with the field, in the schema and the reference alike.
    EXPECT_EQ(probe["speed"]["exclusiveMinimum"], 0.0);
    // above(0) is a lower limit only, and a strict one: 0 itself is out. That is why the schema
    // holds exclusiveMinimum rather than minimum, and no maximum at all.
    EXPECT_FALSE(probe["speed"].contains("maximum"));
    EXPECT_EQ(probe["speed"]["description"], "metres per second");
    EXPECT_FALSE(probe["count"].contains("minimum"));
    // The reference says float and int where the schema says number and integer. Cells without
    // content stay in the row, so count shows three blanks around its default while speed shows
    // one.
    EXPECT_NE(md.find("| `speed` | float | above 0 | `2.5` |  | metres per second |"), std::string::npos) << md;
    EXPECT_NE(md.find("| `count` | int |  | `3` |  |  |"), std::string::npos);
}

// The schema is taken before and after the registration and compared, which shows that it is built
// from the types registered at the moment of the call. Nothing here takes the registration back,
// so the first check needs a process in which this name has not been registered yet.
TEST(Schema, ChangesWhenAFieldIsRegistered) {
    json before = sceneSchema();
    EXPECT_FALSE(before["$defs"]["fields"].contains("SchemaProbeLater"));
    registerType<SchemaProbeLater>("SchemaProbeLater", "Behaviour").field("label", &SchemaProbeLater::label);
    json after = sceneSchema();
    EXPECT_NE(before, after);
    EXPECT_EQ(after["$defs"]["fields"]["SchemaProbeLater"]["properties"]["label"]["default"], "late");
    bool listed = false;
    // A scene names its components by type, so having the field definitions is not enough: the
    // type must also be in the list of names that a component may use.
    for (auto& n : after["$defs"]["component"]["properties"]["type"]["enum"])
        listed = listed || n == "SchemaProbeLater";
    EXPECT_TRUE(listed);
}

// ---- validator messages

TEST_F(ToolsDir, MisspeltNamesGetASuggestionAndTheirPathNamesTheObjects) {
    struct Case {
        std::string what;
        std::string object; // the board's switch, spliced into the scene
        std::string reason;
        // The path with each index followed by the quoted name of the object or the type of the
        // component found there, so that a reader need not count children.
        std::string named;
    };
    // Each entry has exactly one slip and is otherwise valid; the bindings, for example, target id
    // 1, which is the Board itself. The path goes as deep as the fault can be placed: down to
    // /type or the field's key for a misspelt name, but only to the list entry for a faulty
    // binding.
    const std::vector<Case> cases = {
        {"behaviour", R"({"name": "Switch1", "components": [{"type": "AddForse"}]})",
         "unknown behaviour \"AddForse\"; did you mean \"AddForce\"?",
         "/objects/0 \"Board\"/children/0 \"Switch1\"/components/0 \"AddForse\"/type"},
        {"field", R"({"name": "Switch1", "components": [{"type": "AddForce", "fields": {"forse": [0, 0, 1]}}]})",
         "unknown field of AddForce; did you mean \"force\"?",
         "/objects/0 \"Board\"/children/0 \"Switch1\"/components/0 \"AddForce\"/fields/forse"},
        {"field by case",
         R"({"name": "Switch1", "components": [{"type": "AddForce", "fields": {"Force": [0, 0, 1]}}]})",
         "unknown field of AddForce; did you mean \"force\"?",
         "/objects/0 \"Board\"/children/0 \"Switch1\"/components/0 \"AddForce\"/fields/Force"},
        {"object key", R"({"name": "Switch1", "postion": [0, 0, 0]})",
         "unknown key \"postion\"; did you mean \"position\"?", "/objects/0 \"Board\"/children/0 \"Switch1\"/postion"},
        {"component key", R"({"name": "Switch1", "components": [{"type": "AddForce", "enabeld": false}]})",
         "unknown key \"enabeld\"; did you mean \"enabled\"?",
         "/objects/0 \"Board\"/children/0 \"Switch1\"/components/0 \"AddForce\"/enabeld"},
        {"bound operation",
         R"({"name": "Switch1", "components": [{"type": "LevelTrigger", "fields": {"onEnter": [{"target": 1,
             "behaviour": "LevelOutcome", "op": "Wni"}]}}]})",
         "LevelOutcome has no operation \"Wni\"; did you mean \"Win\"?",
         "/objects/0 \"Board\"/children/0 \"Switch1\"/components/0 \"LevelTrigger\"/fields/onEnter/0"},
        {"bound behaviour",
         R"({"name": "Switch1", "components": [{"type": "LevelTrigger", "fields": {"onEnter": [{"target": 1,
             "behaviour": "LevelOutcom", "op": "Win"}]}}]})",
         "unknown behaviour \"LevelOutcom\"; did you mean \"LevelOutcome\"?",
         "/objects/0 \"Board\"/children/0 \"Switch1\"/components/0 \"LevelTrigger\"/fields/onEnter/0"},
        {"far from every name", R"({"name": "Switch1", "components": [{"type": "Qwxyzzy"}]})",
         "unknown behaviour \"Qwxyzzy\"", "/objects/0 \"Board\"/children/0 \"Switch1\"/components/0 \"Qwxyzzy\"/type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("scenes/a.json",
              R"({"name": "A", "objects": [{"id": 1, "name": "Board", "children": [)" + c.object + "]}]}");
        SceneFileResult r = readSceneFile(nullptr, dir.string(), "scenes/a.json", 1);
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_EQ(r.problems[0].reason, c.reason);
        EXPECT_EQ(r.problems[0].named, c.named);
        // A find result of 0 means the text begins with file and line. The plain path follows, and
        // then the named path in parentheses, so one message serves both a program that follows
        // indices and a person who looks for names.
        EXPECT_EQ(describe(r.problems[0]).find("scenes/a.json:1:"), 0u) << describe(r.problems[0]);
        EXPECT_NE(describe(r.problems[0]).find(": /objects/0/children/0/"), std::string::npos)
            << describe(r.problems[0]);
        EXPECT_NE(describe(r.problems[0]).find("(" + c.named + "): "), std::string::npos);
    }
    // A misspelt top-level key of the scene file.
    write("scenes/a.json", R"({"name": "A", "objets": [], "objects": []})");
    // The correct key stands beside the misspelt one, so the scene lacks nothing and the unknown
    // key is the single problem.
    SceneFileResult r = readSceneFile(nullptr, dir.string(), "scenes/a.json", 1);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].reason, "unknown key \"objets\"; did you mean \"objects\"?");
}

// The accepted words are one slip away: a letter left out (positon, rotaton), one replaced (tog)
// or two neighbours swapped (tga, di). SCALE differs from scale in all five letters and is still
// matched, so case does not count as a slip. No match is reported as an empty string.
TEST(ClosestName, WithinASmallEditDistanceOnly) {
    const std::vector<std::string> names = {"position", "rotation", "scale", "tag", "id"};
    EXPECT_EQ(closestName("positon", names), "position");
    EXPECT_EQ(closestName("rotaton", names), "rotation");
    EXPECT_EQ(closestName("tqq", names), "");    // two slips in a short name
    EXPECT_EQ(closestName("tga", names), "tag"); // a swap of neighbours is one slip
    EXPECT_EQ(closestName("tog", names), "tag"); // one
    EXPECT_EQ(closestName("di", names), "id");
    EXPECT_EQ(closestName("SCALE", names), "scale");
    EXPECT_EQ(closestName("colour", names), "");   // nothing near
    EXPECT_EQ(closestName("position", names), ""); // the name itself is no suggestion
}

// ---- lights boards inside validate

// The validator and the game's own loader refuse a board that cannot be won
// alike: the level is never started, and the player is told which scene and why.
TEST_F(ToolsDir, ValidateAndTheGameRefuseALightsBoardThatCannotBeWon) {
    write("scenes/Loader.json", R"({"name": "Loader", "objects": []})");
    // The position in this list is the scene's index: Loader is 0 and Board is 1, the number given
    // to startScene below.
    write("build.json", R"({"scenes": ["scenes/Loader.json", "scenes/Board.json"]})");
    write("scenes/Board.json", R"({"name": "Board", "objects": [
        {"id": 1, "name": "Controller", "components": [{"type": "Kexo_LevelController", "fields": {"hasStarted": true}}]},
        {"id": 10, "name": "Orphan", "components": [{"type": "Kexo_Light", "fields": {"connectedSwitchs": [], "isOn": false}}]},
        {"id": 20, "name": "S1", "components": [{"type": "Kexo_Switch"}, {"type": "BoxShape"}]}]})");
    std::ostringstream out;
    // The light is off and no switch is connected to it, so no press can light it. The scene is
    // well formed apart from that, which is why the message points at 1:1 and the path / : the
    // fault belongs to the board as a whole and not to one value.
    EXPECT_EQ(runValidate(dir.string(), out), 1);
    EXPECT_NE(out.str().find("scenes/Board.json:1:1: /: the lights board cannot be solved: never lit: Orphan"),
              std::string::npos)
        << out.str();
    {
        // The engine lives in a block of its own so that it is gone before the scene file is
        // rewritten for the second half of the test.
        EngineConfig config;
        config.dataDir = dir.string();
        Engine engine(config);
        // Loading the build list succeeds although it names the unsolvable board; the refusal
        // comes only when that scene is started.
        ASSERT_TRUE(engine.loadBuildList());
        EXPECT_FALSE(engine.startScene(1));
        EXPECT_NE(engine.lastLoadError().find("the lights board cannot be solved: never lit: Orphan"),
                  std::string::npos)
            << engine.lastLoadError();
    }
    // Wired to its switch, the same board passes.
    write("scenes/Board.json", R"({"name": "Board", "objects": [
        {"id": 1, "name": "Controller", "components": [{"type": "Kexo_LevelController", "fields": {"hasStarted": true}}]},
        {"id": 10, "name": "Orphan", "components": [{"type": "Kexo_Light", "fields": {"connectedSwitchs": [20], "isOn": false}}]},
        {"id": 20, "name": "S1", "components": [{"type": "Kexo_Switch"}, {"type": "BoxShape"}]}]})");
    std::ostringstream again;
    // Id 20 is S1, so one press of it turns Orphan from off to on, and that is the whole solution.
    EXPECT_EQ(runValidate(dir.string(), again), 0) << again.str();
}

TEST_F(ToolsDir, CablesMustShowTheWiring) {
    struct Case {
        std::string what;
        // JSON text of a list of switch ids: "[20]" lets S1 flip B as well, "[]" leaves B to no
        // switch. A is wired to S1 in every case, so S1 has at least one bulb that its cable must
        // reach.
        std::string bWiredTo; // B's connectedSwitchs
        std::string wires;    // the wire segments of Cable1
        // The complete list of mismatches in the order they are reported; empty when the cables
        // agree with the wiring.
        std::vector<std::string> want;
    };
    // Taken as a box of its scale centred on its position, this runs from y = -1.65 to 1.65. It
    // ends 0.35 short of the centres of S1 at y = -2 and A at y = 2, which counts as touching
    // both.
    const std::string up = R"({"name": "Up", "position": [0, 0, 0], "scale": [0.05, 3.3, 0.04]})";
    // Starts where Up ends: x runs from 0 to 2 at y = 1.65, and so the cable goes on to B at (2,
    // 2), with the same gap of 0.35 to its centre.
    const std::string across = R"({"name": "Across", "position": [1, 1.65, 0], "scale": [2, 0.05, 0.04]})";
    // The same upright wire moved to x = 5, three units to the right of B and further still from A
    // and S1, so it touches nothing.
    const std::string away = R"({"name": "Away", "position": [5, 0, 0], "scale": [0.05, 3.3, 0.04]})";
    // The cases pair the two wirings of B with cables that do or do not run to it. In the last one
    // a single misplaced cable gives two messages, one for the cable that has no switch and one
    // for the switch that has no cable. The bulb A is not named there, since a cable without a
    // switch has no wiring to be compared with.
    const std::vector<Case> table = {
        {"true to the wiring", "[]", up, {}},
        {"true to the wiring of two bulbs", "[20]", up + ", " + across, {}},
        {"reaching a bulb it does not flip",
         "[]",
         up + ", " + across,
         {"cable Board/Cables/Cable1 of Board/S1 reaches Board/B, which it does not flip"}},
        {"stopping short of a bulb it flips",
         "[20]",
         up,
         {"cable Board/Cables/Cable1 of Board/S1 does not reach Board/B, which it flips"}},
        {"touching no switch",
         "[]",
         away,
         {"cable Board/Cables/Cable1 touches no switch", "no cable shows the wiring of Board/S1"}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        write("scenes/Board.json", R"({"name": "Board", "objects": [
            {"id": 1, "name": "Controller", "components": [{"type": "Kexo_LevelController"}]},
            {"id": 2, "name": "Board", "children": [
              {"id": 10, "name": "A", "position": [0, 2, 0],
               "components": [{"type": "Kexo_Light", "fields": {"connectedSwitchs": [20]}}]},
              {"id": 11, "name": "B", "position": [2, 2, 0],
               "components": [{"type": "Kexo_Light", "fields": {"connectedSwitchs": )" +
                                       c.bWiredTo + R"(}}]},
              {"id": 20, "name": "S1", "position": [0, -2, 0], "components": [{"type": "Kexo_Switch"}, {"type": "BoxShape"}]},
              {"name": "Cables", "children": [{"name": "Cable1", "children": [)" +
                                       c.wires + "]}]}]}]}");
        // Built without the loader's own refusal, to see every mismatch the board has.
        SceneFileResult r = readSceneFile(nullptr, dir.string(), "scenes/Board.json", 1, nullptr, false);
        // The scene is dereferenced on the next line, so the test must stop here if it could not
        // be built; the first problem is printed to say why.
        ASSERT_TRUE(r.scene) << (r.problems.empty() ? "" : describe(r.problems[0]));
        EXPECT_EQ(checkLightsCables(*r.scene, readLightsBoard(*r.scene)), c.want);
        // The loader refuses the scene for the same mismatches, in the same words
        // (beside any other fault of the board: B wired to nothing is never lit).
        SceneFileResult loaded = readSceneFile(nullptr, dir.string(), "scenes/Board.json", 1);
        // This holds in one direction only: a cable mismatch must refuse the scene, but a refused
        // scene need not have one. In the first case the cables are right and the board is still
        // at fault, because B is wired to nothing.
        EXPECT_TRUE(c.want.empty() || !loaded.scene);
        // Only reasons that begin with "cable " or "no cable " are kept, as rfind with position 0
        // looks at the start of the text alone. That drops the report of a bulb that is never lit,
        // which is no cable mismatch.
        std::vector<std::string> reasons;
        for (const LoadProblem& p : loaded.problems)
            if (p.reason.rfind("cable ", 0) == 0 || p.reason.rfind("no cable ", 0) == 0) reasons.push_back(p.reason);
        EXPECT_EQ(reasons, c.want);
    }
}

// ---- values the game refuses, reported by validate the same way

// Each case is a scene not in the build list with one value the game would
// not take; the loader (so the game) refuses it, and `validate FILE` says why,
// where (line and column) and what the field means.
TEST_F(ToolsDir, ValidateAndTheLoaderRefuseTheSameValues) {
    struct Case {
        std::string what, component, field, value;
        std::string reason;  // the whole reason
        std::string subPath; // below the field, for a list element
    };
    // An empty reason leaves the wording open for that case, while its path, line and column are
    // still checked.
    const std::vector<Case> table = {
        {"stars beyond three", "LevelOutcome", "stars", "7", "must be 0..3 (stars revealed on a win, 0..3); got 7", ""},
        {"a negative award", "LevelOutcome", "money", "-100",
         "must be at least 0 (awarded on a win (counted up on the money panel)); got -100", ""},
        {"a timer of negative length", "LevelTimer", "duration", "-5",
         "must be above 0 (game seconds from the start to onElapsed); got -5", ""},
        {"a counter that starts at its target", "LevelCounter", "target", "0",
         "target equals the starting count, so onReached is never raised", ""},
        {"a colour channel above one", "UiText", "color", "[1.5, 0, 0, 1]", "a colour channel must be 0..1; got 1.5",
         "/0"},
        {"a number for a switch", "Kexo_Light", "isOn", "1", "expected true or false, got 1", ""},
        {"an unknown value of a list of names", "UiText", "alignment", "\"Middle\"", "", ""},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        // The line breaks are part of the test: they put the component on a line of its own, the
        // third, so that line and column can both be checked for a place other than 1:1.
        const std::string text =
            "{\"name\": \"New\", \"objects\": [\n {\"id\": 1, \"name\": \"Thing\", \"components\": [\n  {\"type\": \"" +
            c.component + "\", \"fields\": {\"" + c.field + "\": " + c.value + "}}]}\n]}\n";
        write("scenes/New.json", text);
        // LevelCounter's fault lies between two values, the target and the starting count, so it
        // is reported for the component and not for one field. For the colour the sub-path /0 is
        // added, which names the first channel.
        const std::string path = "/objects/0/components/0" +
                                 std::string(c.component == "LevelCounter" ? "" : "/fields/" + c.field) + c.subPath;
        SceneFileResult r = readSceneText(nullptr, dir.string(), "scenes/New.json", text, -1);
        EXPECT_FALSE(r.scene);
        // All problems are joined so that a wrong number of them prints what they were.
        std::string all;
        for (const LoadProblem& q : r.problems) all += describe(q) + "\n";
        ASSERT_EQ(r.problems.size(), 1u) << all;
        const LoadProblem& p = r.problems[0];
        EXPECT_EQ(p.path, path);
        if (!c.reason.empty()) {
            EXPECT_EQ(p.reason, c.reason);
        }
        // Line 3 holds the component; the column is where the value (or the component) starts.
        EXPECT_EQ(p.line, 3);
        const size_t lineStart = text.find("  {\"type\"");
        // For stars the value 7 stands 47 characters after the start of its line, which gives
        // column 48. A colour adds 1 to step over the bracket to its first channel, and
        // LevelCounter's brace follows two spaces, at column 3. The search takes the first match
        // on the line, so a new case needs a value whose text does not occur earlier in it, in the
        // component's or the field's name.
        const size_t at =
            c.component == "LevelCounter" ? lineStart + 2 : text.find(c.value, lineStart) + (c.subPath.empty() ? 0 : 1);
        EXPECT_EQ(p.column, int(at - lineStart) + 1);
        std::ostringstream out;
        // The command reads the file from disk while the loader above was handed the text; both
        // must give the same line, column, path and reason.
        EXPECT_EQ(runValidateFile((dir / "scenes/New.json").string(), "", out), 1);
        EXPECT_NE(out.str().find("scenes/New.json:3:" + std::to_string(p.column) + ": " + path), std::string::npos)
            << out.str();
        EXPECT_NE(out.str().find(p.reason), std::string::npos) << out.str();
    }
}

TEST_F(ToolsDir, ValidateOneFileNamesAllowedValuesAndNearFiles) {
    // Only Loader is in the build list. The draft scene, the prefab and the asset are reached by
    // the path given to the command and by nothing else.
    write("build.json", R"({"scenes": ["scenes/Loader.json"]})");
    write("scenes/Loader.json", R"({"name": "Loader", "objects": []})");
    write("prefabs/Crate.json",
          R"({"objects": [{"name": "Crate", "components": [{"type": "UiText", "fields": {"alignment": "Middle"}}]}]})");
    // The prefab exists under a name one letter longer, so the message can suggest a file that is
    // really in the folder.
    write("scenes/Draft.json", R"({"name": "Draft", "objects": [{"id": 1, "prefab": "prefabs/Crat.json"}]})");
    write("assets/Speed.json", R"({"type": "FloatVariable", "fields": {"Valu": 2}})");
    struct Case {
        std::string file;
        int exit;
        std::vector<std::string> says;
    };
    const std::vector<Case> table = {
        // A scene outside the build list, with a slip in a prefab's name.
        {"scenes/Draft.json",
         1,
         {"scenes/Draft.json:1:", "file \"prefabs/Crat.json\" not found; did you mean \"prefabs/Crate.json\"?"}},
        // A prefab on its own: an unknown name of a list lists those allowed.
        {"prefabs/Crate.json", 1, {"prefabs/Crate.json:1:", "unknown value \"Middle\"", "MiddleCenter", "UpperLeft"}},
        // A data asset.
        {"assets/Speed.json", 1, {"assets/Speed.json", "Valu"}},
        {"scenes/Loader.json", 0, {"scenes/Loader.json is valid"}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.file);
        std::ostringstream out;
        EXPECT_EQ(runValidateFile((dir / c.file).string(), "", out), c.exit) << out.str();
        for (const std::string& s : c.says) EXPECT_NE(out.str().find(s), std::string::npos) << s << "\n" << out.str();
    }
    // A pipe is no file to validate: refused, never read until it ends.
    const fs::path fifo = dir / "scenes/pipe.json";
    // Mode 0600 lets this user open the pipe, so it is refused for its kind and not for its
    // permissions. Nobody writes to it, and an attempt to read it would show as a test that hangs.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::ostringstream out;
    EXPECT_EQ(runValidateFile(fifo.string(), "", out), 1);
    EXPECT_NE(out.str().find("not a regular file"), std::string::npos) << out.str();
}

// ---- the analytics report

// One queue line of a progression call at wall-clock second `t`.
std::string progression(const char* status, const char* level, double t) {
    // The session is the same in every line, so it cannot tell the players apart; they come from
    // the names of the files and folders. The line break belongs to the result because a queue
    // holds one object per line.
    return json{{"call", "progression"}, {"status", status}, {"name", level}, {"time", t}, {"session", "s"}}.dump() +
           "\n";
}

// Four players, counted by hand: "ana" a save folder with a rotated older part,
// "ben" a queue file with a foreign line and a start the game was closed after,
// "cem" a queue and its rotated part with a torn last line, "dee" whose early
// levels were rotated away (and whose levels 9 and 10 must sort after 4).
class ReportQueues : public ToolsDir {
protected:
    // An override replaces the base version, so ToolsDir's must be called first: it makes the
    // folder that write() fills.
    void SetUp() override {
        ToolsDir::SetUp();
        write("players/ana/analytics_queue.1.jsonl",
              json{{"call", "initialise"}, {"time", 99.0}}.dump() + "\n" +
                  json{{"call", "custom_dimension"}, {"value", "new_user_tag"}, {"time", 99.5}}.dump() + "\n" +
                  progression("start", "1", 100) + progression("complete", "1", 130) + progression("start", "2", 131) +
                  progression("fail", "2", 150));
        // Continues the older part: level 2 failed there once (131 to 150), fails here again (151
        // to 170) and is then completed (171 to 200). Her time of 19 + 19 + 29 = 67 seconds comes
        // out only if both parts are read as one player's.
        write("players/ana/analytics_queue.jsonl",
              progression("start", "2", 151) + progression("fail", "2", 170) + progression("start", "2", 171) +
                  progression("complete", "2", 200) + progression("start", "3", 201));
        // The start of level 2 at 62 has no end. Pairing it with the completion at 530 would give
        // 468 seconds instead of the 30 from his second start at 500.
        write("players/ben.jsonl",
              progression("start", "1", 10) + progression("fail", "1", 40) + progression("start", "1", 41) +
                  progression("complete", "1", 61) + "not json at all\n" + progression("start", "2", 62) +
                  progression("start", "2", 500) + progression("complete", "2", 530) + progression("start", "3", 531) +
                  progression("complete", "3", 541) + progression("start", "4", 542));
        write("players/cem.1.jsonl", progression("start", "1", 0));
        write("players/cem.jsonl", progression("start", "1", 1000) + "{\"call\": \"pro");
        // Level names are text, and sorted as text "10" would come before "2" and "9". The
        // expected order is 1, 2, 3, 4, 9, 10.
        write("players/dee.jsonl",
              progression("start", "9", 0) + progression("complete", "9", 5) + progression("start", "10", 6));
    }
};

TEST_F(ReportQueues, FiguresPerLevelAreCountedInPlayers) {
    EventTable table;
    ASSERT_TRUE(table.ok());
    std::vector<std::string> errors;
    // The result counts players and not files: there are six queue files here, but ana's two and
    // cem's two each make one player.
    EXPECT_EQ(table.addFolder((dir / "players").string(), errors), 4);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(table.players(), 4);
    // 11 from ana (her two lines that are no progression included), 10 from ben, 2 from cem and 3
    // from dee. The two lines skipped are ben's foreign one and cem's torn one.
    EXPECT_EQ(table.events(), 26);
    EXPECT_EQ(table.skipped(), 2);
    struct Want {
        const char* level;
        int started, finished;
        // The share of players lost since the level before it in the list: 1 minus players started
        // here over players started there. Level 4 has 1 of level 3's 2, so 0.5. Level 9 is
        // compared with 4, the nearest level that has events, and the first level has nothing to
        // be compared with, so no value.
        std::optional<double> dropOff;
        // Level 1 has one retry, ben's after his failure, and level 2 has ana's two. A second
        // start without a failure in between, as ben has on level 2 and cem on level 1, adds none.
        int retries;
        // The mean, over the players who finished, of all the time they spent on the level, failed
        // attempts included. For level 3 only ben's 10 seconds count, since ana did not finish it;
        // with no finisher there is no value.
        std::optional<double> seconds;
    };
    const Want want[] = {
        // ana 30 s; ben 30 s lost and 20 s won
        {"1", 3, 2, std::nullopt, 1, (30.0 + 50.0) / 2},
        // ana three attempts (19 + 19 + 29); ben's first start has no end, his second takes 30
        {"2", 2, 2, 1.0 - 2.0 / 3, 2, (67.0 + 30.0) / 2},
        {"3", 2, 1, 0.0, 0, 10.0},
        {"4", 1, 0, 0.5, 0, std::nullopt},
        {"9", 1, 1, 0.0, 0, 5.0},
        {"10", 1, 0, 0.0, 0, std::nullopt},
    };
    std::vector<LevelFigures> got = table.levels();
    // The loop indexes both lists together, so a different number of levels has to end the test
    // before it.
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(want[i].level);
        EXPECT_EQ(got[i].level, want[i].level);
        EXPECT_EQ(got[i].started, want[i].started);
        EXPECT_EQ(got[i].finished, want[i].finished);
        EXPECT_EQ(got[i].retries, want[i].retries);
        // Asserted and not merely expected, because the values are dereferenced next and reading
        // an empty optional is undefined.
        ASSERT_EQ(got[i].dropOff.has_value(), want[i].dropOff.has_value());
        if (want[i].dropOff) {
            EXPECT_NEAR(*got[i].dropOff, *want[i].dropOff, 1e-9);
        }
        ASSERT_EQ(got[i].secondsToFinish.has_value(), want[i].seconds.has_value());
        if (want[i].seconds) {
            EXPECT_NEAR(*got[i].secondsToFinish, *want[i].seconds, 1e-9);
        }
    }
}

TEST_F(ReportQueues, TheCommandPrintsExportsAndPlots) {
    ReportOptions o;
    o.folders = {(dir / "players").string()};
    o.csvPath = (dir / "funnel.csv").string();
    o.jsonPath = (dir / "funnel.json").string();
    o.plotPath = (dir / "funnel.png").string();
    std::ostringstream out;
    ASSERT_EQ(runReport(o, out), 0) << out.str();
    EXPECT_NE(out.str().find("4 players, 26 events, 2 unreadable lines skipped"), std::string::npos) << out.str();
    // The row of level 2: the drop-off of one third is shown as a whole percentage, and 48.5 is
    // the mean of 67 and 30 seconds.
    EXPECT_NE(out.str().find("2                    2         2       33%        2               48.5"),
              std::string::npos)
        << out.str();
    std::ifstream csv(o.csvPath);
    std::string csvText((std::istreambuf_iterator<char>(csv)), std::istreambuf_iterator<char>());
    // A figure that does not exist is an empty cell and not 0: level 1 has no drop-off, level 4 no
    // time to finish. A drop-off of nobody, as on level 3, is written as 0.
    EXPECT_EQ(csvText, "level,started,finished,drop_off,retries,seconds_to_finish\n"
                       "1,3,2,,1,40\n2,2,2,0.333333,2,48.5\n3,2,1,0,0,10\n4,1,0,0.5,0,\n9,1,1,0,0,5\n10,1,0,0,0,\n");
    std::ifstream js(o.jsonPath);
    // With exceptions off, text that is not JSON gives a discarded value, which the is_object
    // check then turns into a plain test failure.
    json doc = json::parse(js, nullptr, false);
    ASSERT_TRUE(doc.is_object());
    EXPECT_EQ(doc["players"], 4);
    ASSERT_EQ(doc["levels"].size(), 6u);
    // Index 3 is the fourth level of the sorted list. Its name stays text in the JSON, as it was
    // in the queue.
    EXPECT_EQ(doc["levels"][3]["level"], "4");
    EXPECT_TRUE(doc["levels"][3]["seconds_to_finish"].is_null());
    EXPECT_TRUE(isPng(o.plotPath));

    // One save folder is one player; a folder without a queue is a failure.
    ReportOptions one;
    // A save folder is itself one player's, while o.folders above names a folder that holds many.
    // Ana's 11 events come from both parts of her queue, so the rotated part is found this way
    // too.
    one.saveDirs = {(dir / "players/ana").string()};
    std::ostringstream oneOut;
    EXPECT_EQ(runReport(one, oneOut), 0) << oneOut.str();
    EXPECT_NE(oneOut.str().find("1 player, 11 events"), std::string::npos) << oneOut.str();
    ReportOptions none;
    none.saveDirs = {(dir / "nothing").string()};
    std::ostringstream noneOut;
    EXPECT_EQ(runReport(none, noneOut), 1);
    EXPECT_NE(noneOut.str().find("no analytics queue"), std::string::npos) << noneOut.str();
}

// Each line is read for the line's own keys only; what is not one JSON object
// with a text "call" is skipped, and a key of the wrong type counts as absent.
TEST(ReportLines, OnlyTheLinesOwnKeysAreTaken) {
    struct Case {
        const char* what;
        const char* line;
        bool kept;
        const char* session; // "" for NULL
        bool timed;
    };
    const Case cases[] = {
        {"a plain progression call",
         R"({"call": "progression", "status": "start", "name": "1", "time": 5, "session": "a"})", true, "a", true},
        {"keys inside a nested value are not the line's",
         R"({"extra": {"call": "x", "session": "b", "time": 9}, "call": "initialise"})", true, "", false},
        {"nested lists pass over", R"({"call": "initialise", "list": [[1, {"session": "c"}], 2], "session": "d"})",
         true, "d", false},
        {"a time that is not a number is none", R"({"call": "initialise", "time": "noon"})", true, "", false},
        {"a key given twice holds its last value", R"({"call": "initialise", "session": "e", "session": "f"})", true,
         "f", false},
        {"a call given again as a number is none", R"({"call": "initialise", "call": 5})", false, "", false},
        {"a list is not a line", R"([{"call": "initialise"}])", false, "", false},
        {"a bare text is not a line", R"("call")", false, "", false},
        {"trailing text after the object", R"({"call": "initialise"} {"call": "x"})", false, "", false},
        {"no call", R"({"status": "start", "name": "1"})", false, "", false},
        {"a progression without a known status", R"({"call": "progression", "status": "won", "name": "1"})", false, "",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new table for each line, so that the counts of kept and skipped lines can only be 0 or
        // 1.
        EventTable table;
        ASSERT_TRUE(table.ok());
        table.addLine("p", c.line);
        EXPECT_EQ(table.events(), c.kept ? 1 : 0);
        EXPECT_EQ(table.skipped(), c.kept ? 0 : 1);
        if (!c.kept) continue;
        sqlite3_stmt* q = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(table.db(), "SELECT session, time FROM events", -1, &q, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
        const unsigned char* session = sqlite3_column_text(q, 0);
        // SQLite returns a null pointer for a NULL column, which is turned into "" here to match
        // the table. The text belongs to the statement and is gone once that is finalized, so it
        // is copied into a string first.
        EXPECT_EQ(session ? std::string(reinterpret_cast<const char*>(session)) : std::string(), c.session);
        EXPECT_EQ(sqlite3_column_type(q, 1) != SQLITE_NULL, c.timed);
        sqlite3_finalize(q);
    }
}

TEST_F(ToolsDir, AReportHoldsItsMemoryWhateverTheQueue) {
    // A queue that is one endless line, a FIFO in the folder and a device are
    // skipped or refused, not read into memory or waited on.
    write("players/long.jsonl", std::string(EventTable::kMaxLineBytes * 3, 'x') + "\n" + progression("start", "1", 1));
    ASSERT_EQ(::mkfifo((dir / "players/stuck.jsonl").c_str(), 0600), 0);
    EventTable table;
    std::vector<std::string> errors;
    EXPECT_EQ(table.addFolder((dir / "players").string(), errors), 1);
    // The long line is three times the limit and still counts as one skipped line, so it is passed
    // over up to its line break and not cut into three pieces. The valid start after it is then
    // read as usual.
    EXPECT_EQ(table.skipped(), 1);
    EXPECT_EQ(table.events(), 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("stuck.jsonl is not a regular file"), std::string::npos) << errors[0];
    std::string error;
    // /dev/zero delivers bytes without end and without a line break, so it has to be refused
    // before reading begins; a limit on the line's length alone would not end the read.
    EXPECT_FALSE(table.addPlayer("zero", "/dev/zero", error));
    EXPECT_NE(error.find("is not a regular file"), std::string::npos) << error;
}

// ---- files from outside

TEST_F(ToolsDir, OutsideFilesAreRegularFilesWithinTheirCap) {
    write("small.txt", "twelve bytes");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    struct Case {
        std::string path;
        size_t cap;
        const char* error; // "" when read
    };
    // The text is exactly 12 bytes long, and the first two cases show that the cap itself is still
    // allowed: 12 passes and 11 fails. In the others the cap of 1 << 20 plays no part, as the path
    // is refused for what it is or for not being there.
    const Case cases[] = {
        {(dir / "small.txt").string(), 12, ""},
        {(dir / "small.txt").string(), 11, "is larger than 11 bytes"},
        {(dir / "fifo").string(), 1 << 20, "is not a regular file"},
        {dir.string(), 1 << 20, "is a folder, not a file"},
        {"/dev/zero", 1 << 20, "is not a regular file"},
        {(dir / "none.txt").string(), 1 << 20, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string text, error;
        bool ok = readOutsideFile(c.path, c.cap, text, error);
        EXPECT_EQ(ok, *c.error == 0);
        if (ok) {
            EXPECT_EQ(text, "twelve bytes");
        } else EXPECT_EQ(error, c.error);
    }
}

TEST_F(ToolsDir, TheGuideOfSchemaIsAFileOrRefused) {
    ASSERT_EQ(::mkfifo((dir / "guide.md").c_str(), 0600), 0);
    // Neither a folder nor a FIFO is read (the FIFO would wait for a writer forever).
    EXPECT_EQ(runSchema("", "", dir.string(), std::cout), 1);
    EXPECT_EQ(runSchema("", "", (dir / "guide.md").string(), std::cout), 1);
    // Being refused must also leave the FIFO where it was, not replaced by an ordinary file.
    EXPECT_TRUE(fs::is_fifo(dir / "guide.md"));
}

// ---- plots

TEST_F(ToolsDir, APlotIsWrittenBesideItsPathAndRenamedWhenDone) {
    // The extra pair of braces makes levels a list with one object in it. Players and levels have
    // the same shape as in the report's JSON export.
    const json funnel = {{"players", 1}, {"levels", {{{"level", "1"}, {"started", 1}, {"finished", 1}}}}};
    // A failing plot (the script refuses the kind) leaves the old file as it was.
    write("old.png", "the previous plot");
    // The old file is ordinary text, so any write to it, even a partial one, would show in the
    // comparison below.
    EXPECT_FALSE(drawPlot("no-such-kind", funnel, (dir / "old.png").string()));
    std::ifstream old(dir / "old.png");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>()),
              "the previous plot");
    // Something that is not a plot is not replaced.
    ASSERT_EQ(::mkfifo((dir / "node.png").c_str(), 0600), 0);
    // The kind and the data are the ones that succeed further down, so the target's being a FIFO
    // is the only reason left for the failure.
    EXPECT_FALSE(drawPlot("funnel", funnel, (dir / "node.png").string()));
    EXPECT_TRUE(fs::is_fifo(dir / "node.png"));
    // A good one replaces the old file, and nothing is left beside it.
    EXPECT_TRUE(drawPlot("funnel", funnel, (dir / "old.png").string()));
    EXPECT_TRUE(isPng(dir / "old.png"));
    // The folder is searched once at the end, so leftovers of the two failed plots would be found
    // as well as those of the good one.
    for (auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".partial"), std::string::npos) << e.path();
}

// ---- haptic patterns

TEST_F(ToolsDir, EveryShippedPatternIsCheckedAndPlotted) {
    int patterns = 0;
    for (auto& entry : fs::directory_iterator(fs::path(SB_SOURCE_DIR) / "data/haptics")) {
        // The folder may hold other files; only the patterns are tested and counted.
        if (entry.path().extension() != ".ahap") continue;
        SCOPED_TRACE(entry.path().string());
        ++patterns;
        // The plots go to the test's own folder, so the shipped data is left as it was.
        fs::path plot = dir / (entry.path().stem().string() + ".png");
        std::ostringstream out;
        ASSERT_EQ(runHapticsPlot(entry.path().string(), plot.string(), out), 0) << out.str();
        EXPECT_NE(out.str().find(" events ("), std::string::npos) << out.str();
        EXPECT_NE(out.str().find("vibration motor: "), std::string::npos) << out.str();
        EXPECT_TRUE(isPng(plot));
        // The waveform lasts the pattern (plus the last tap's pulse) and plays something.
        std::ifstream in(entry.path());
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::optional<AhapPattern> p = parseAhap("shipped", text);
        // The pattern is dereferenced next, so a file that cannot be parsed ends the test here.
        ASSERT_TRUE(p);
        MotorWaveform w = lowerToMotor(*p);
        int total = 0, loudest = 0;
        // Step i lasts timingsMs[i] milliseconds at strength amplitudes[i]; the two lists are read
        // with one index and must be equally long.
        for (size_t i = 0; i < w.timingsMs.size(); ++i) {
            total += w.timingsMs[i];
            loudest = std::max(loudest, w.amplitudes[i]);
        }
        // Duration is in seconds and the steps are in milliseconds. A pattern of 0.5 s may come
        // out between 510 and 530 ms: 20 for the last pulse, give or take 10.
        EXPECT_NEAR(total, p->duration() * 1000 + 20, 10);
        EXPECT_GT(loudest, 0);
    }
    // Without this, a folder with no patterns in it would pass, since the loop would check
    // nothing.
    EXPECT_GE(patterns, 4);
}

TEST_F(ToolsDir, ARefusedPatternIsReportedAndDrawsNothing) {
    write("bad.ahap", R"({"Pattern": [{"Event": {"Time": -1, "EventType": "HapticTransient"}}]})");
    std::ostringstream out;
    // The event's time of -1 lies before the start of the pattern. The command must report the
    // refusal and fail, and must do so before it draws, so that no picture is left behind.
    EXPECT_EQ(runHapticsPlot((dir / "bad.ahap").string(), (dir / "bad.png").string(), out), 1);
    EXPECT_NE(out.str().find("refused: "), std::string::npos) << out.str();
    EXPECT_FALSE(fs::exists(dir / "bad.png"));
}

} // namespace
