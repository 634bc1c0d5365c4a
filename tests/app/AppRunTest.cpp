// The program as a new player runs it: headless, on the shipped data.
#include "app/GameApp.h"
#include "app/ScriptedInput.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "ui/ShowFPS.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

using namespace sb;
namespace fs = std::filesystem;

namespace {
// Gives a test a scratch folder of its own, plays the app in it and reads back what was written.
// The name has to differ between runs alive at the same time, since the constructor empties the
// folder and the destructor removes it.
struct AppRun {
    fs::path dir;
    explicit AppRun(const std::string& name) {
        dir = fs::temp_directory_path() / ("sb-app-" + name);
        // A killed run skips the destructor; its leftover save would make the next one something
        // other than a first run.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~AppRun() { fs::remove_all(dir); }
    // Returns the app's exit code. The save folder is kept between calls on one AppRun, so only
    // the first call starts without a save.
    int play(long long frames, uint64_t seed = 7, const std::string& input = "") {
        Log::setEcho(false);
        GameOptions o;
        o.dataDir = std::string(SB_SOURCE_DIR) + "/data";
        o.saveDir = (dir / "save").string();
        o.tracePath = (dir / "trace.jsonl").string();
        o.headless = true;
        o.frames = frames;
        o.seed = seed;
        o.inputScript = input;
        GameApp app(o);
        return app.run();
    }
    // A missing file gives an empty list, while a broken line makes parse() throw and so fails the
    // test.
    std::vector<nlohmann::json> lines(const std::string& file) const {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir / file);
        std::string l;
        while (std::getline(in, l))
            if (!l.empty()) out.push_back(nlohmann::json::parse(l));
        return out;
    }
    // A missing file reads as an empty string, so callers that compare two texts also have to
    // check that one is not empty.
    std::string text(const std::string& file) const {
        std::ifstream in(dir / file);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};
} // namespace

// Steps the app with begin(), advance() and end() instead of run(), so that the live scene can be
// looked into before the app shuts down.
TEST(AppRun, TheFrameTimeReadoutIsThereOnlyWhenAskedForAndFollowsIntoTheLevel) {
    Log::setEcho(false);
    for (bool asked : {true, false}) {
        AppRun r(asked ? "fps" : "no-fps");
        GameOptions o;
        o.dataDir = std::string(SB_SOURCE_DIR) + "/data";
        o.saveDir = (r.dir / "save").string();
        o.headless = true;
        o.showFps = asked;
        GameApp app(o);
        ASSERT_TRUE(app.begin());
        // 120 steps of 1/60 make 2 seconds of game time, in which the loader has to hand over to
        // the level.
        for (int i = 0; i < 120; ++i) app.advance(1.0 / 60);
        Scene* level = app.engine().activeScene();
        ASSERT_TRUE(level);
        EXPECT_EQ(level->buildIndex(), 1) << "the loader handed over to the first level";
        SceneObject* readout = level->find("FrameTime");
        if (asked) {
            ASSERT_TRUE(readout) << "kept from the loader's scene";
            ASSERT_TRUE(readout->getComponent<ShowFPS>());
            EXPECT_NEAR(readout->getComponent<ShowFPS>()->deltaTime, 1.0f / 60, 1e-4f);
        } else {
            EXPECT_FALSE(readout);
        }
        EXPECT_EQ(app.end(), 0);
    }
}

TEST(AppRun, FirstRunResumesLevelOneAndRecordsEverything) {
    AppRun r("first");
    ASSERT_EQ(r.play(120), 0);
    auto prefs = nlohmann::json::parse(r.text("save/prefs.json"))["values"];
    EXPECT_EQ(prefs["currentLevel"], 1);
    EXPECT_EQ(prefs["progressedLevels"], 1);
    EXPECT_EQ(prefs["currentMoney"], 0);
    EXPECT_EQ(prefs["LastScene"], 1);
    EXPECT_EQ(prefs["PreviousScene"], 1);
    std::vector<int> activated;
    for (auto& l : r.lines("trace.jsonl"))
        if (l["event"] == "scene_activated") activated.push_back(l["index"]);
    // Compares the whole list, so an extra activation or a wrong order fails as well as a missing
    // one.
    EXPECT_EQ(activated, (std::vector<int>{0, 1}));
    auto queue = r.lines("save/analytics_queue.jsonl");
    int dims = 0, initialises = 0, starts = 0;
    for (auto& q : queue) {
        EXPECT_TRUE(q.contains("time") && q.contains("session"));
        // Each condition adds 0 or 1. The entries are not const, so asking for a key that one
        // lacks yields null, which matches no string, instead of being undefined.
        dims += q["call"] == "custom_dimension" && q["value"] == "new_user_tag";
        initialises += q["call"] == "initialise";
        starts += q["call"] == "progression" && q["status"] == "start" && q["name"] == "1";
    }
    EXPECT_EQ(dims, 1);
    EXPECT_GE(initialises, 1);
    EXPECT_EQ(starts, 1);
}

TEST(AppRun, SameSeedSameInputSameTrace) {
    AppRun a("det-a"), b("det-b");
    std::ofstream(a.dir / "input.jsonl") << R"({"frame": 30, "type": "key_down", "key": "F2"})"
                                            "\n"
                                         << R"({"frame": 31, "type": "key_up", "key": "F2"})"
                                            "\n";
    ASSERT_EQ(a.play(90, 3, (a.dir / "input.jsonl").string()), 0);
    // Reads the first run's script file, so that both runs get the same path as well as the same
    // content.
    ASSERT_EQ(b.play(90, 3, (a.dir / "input.jsonl").string()), 0);
    EXPECT_EQ(a.text("trace.jsonl"), b.text("trace.jsonl"));
    // Two missing traces would compare equal too; this rules that out.
    EXPECT_FALSE(a.text("trace.jsonl").empty());
}

TEST(AppRun, ScriptLinesWithFaultsAreSkippedWithAReason) {
    AppRun r("script");
    std::ofstream(r.dir / "bad.jsonl") << "not json\n"
                                       << R"({"frame": -1, "type": "key_down", "key": "F1"})"
                                          "\n"
                                       << R"({"frame": 3, "type": "key_down", "key": "NoSuchKey"})"
                                          "\n"
                                       << R"({"frame": 3, "type": "jump"})"
                                          "\n"
                                       << R"({"frame": 4, "type": "pointer_down", "x": 10, "y": 20})"
                                          "\n";
    LogCapture log;
    ScriptedInput s;
    ASSERT_TRUE(s.load((r.dir / "bad.jsonl").string()));
    // Four of the five lines are faulty: no JSON, a negative frame, an unknown key and an unknown
    // type. The pointer_down at frame 4 is kept.
    EXPECT_EQ(log.count(LogLevel::Error, "line skipped"), 4);
    EXPECT_EQ(s.problems(), 4);
    EXPECT_FALSE(s.malformed());
    // The kept line is due at frame 4, so the script still has work left at frame 1.
    EXPECT_FALSE(s.done(1));
}

// A run whose script did not run as written fails once it ends (1); a file that
// is no script at all is refused before it starts (2).
TEST(AppRun, AScriptThatCannotRunFailsTheRun) {
    AppRun r("script-fails");
    // The text is a std::string because the binary case holds zero bytes, at which a C string
    // would end. An empty `says` means that no message is checked.
    struct Case {
        const char* name;
        std::string text;
        int exitCode;
        const char* says;
    };
    // In the no-target case one fault shows at load (the line that is not JSON) and one only when
    // frame 2 is played (the tap on nothing); the message has to count both, hence 2 lines.
    const Case cases[] = {
        {"clean",
         R"({"frame": 2, "type": "pointer_down", "x": 10, "y": 20})"
         "\n",
         0, ""},
        {"bad-json", "{\"frame\": 2,\n", 1, "1 line could not run"},
        {"unknown-type",
         R"({"frame": 2, "type": "jump"})"
         "\n",
         1, "1 line could not run"},
        {"unknown-key",
         R"({"frame": 2, "type": "key_down", "key": "NoSuchKey"})"
         "\n",
         1, "1 line could not run"},
        {"no-target",
         R"({"frame": 2, "type": "tap", "target": "No/Such/Object"})"
         "\n"
         "not json\n",
         1, "2 lines could not run"},
        {"binary",
         std::string("\x7f"
                     "ELF\0\0\0",
                     7),
         2, "it is not text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path script = r.dir / (std::string(c.name) + ".jsonl");
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before play() opens it. Binary mode keeps the bytes as given.
        std::ofstream(script, std::ios::binary) << c.text;
        LogCapture log;
        EXPECT_EQ(r.play(5, 7, script.string()), c.exitCode);
        if (*c.says) {
            EXPECT_EQ(log.count(LogLevel::Error, c.says), 1);
        }
    }
    // Opening a pipe for reading normally blocks until somebody writes to it. Nobody does here, so
    // the app has to refuse the file by its kind, or the test would hang.
    fs::path fifo = r.dir / "fifo.jsonl";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    LogCapture log;
    EXPECT_EQ(r.play(5, 7, fifo.string()), 2);
    EXPECT_EQ(log.count(LogLevel::Error, "is not a regular file"), 1);
}

TEST(AppRun, AKeyLeftHeldIsReportedAtLoad) {
    struct Case {
        const char* name;
        const char* script;
        int warnings;
        const char* says;
    };
    // The first case presses "q" and releases "Q": key names match whatever their case. In the
    // last one the release at frame 6 belongs to the press at frame 5, which leaves only the press
    // at frame 1 unanswered.
    const Case cases[] = {
        {"pressed and released", R"({"frame": 1, "type": "key_down", "key": "q"}
{"frame": 2, "type": "key_up", "key": "Q"})",
         0, ""},
        {"never released", R"({"frame": 1, "type": "key_down", "key": "F1"})", 1,
         "key_down \"F1\" at frame 1 has no key_up after it"},
        {"pressed twice", R"({"frame": 1, "type": "key_down", "key": "Space"}
{"frame": 5, "type": "key_down", "key": "Space"}
{"frame": 6, "type": "key_up", "key": "Space"})",
         1, "key_down \"Space\" at frame 1 has no key_up before the next one at frame 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ScriptedInput s;
        ASSERT_TRUE(s.loadText(c.script, "keys.jsonl"));
        // The total is checked besides the text below, so that a second, unexpected warning fails
        // the case.
        EXPECT_EQ(log.count(LogLevel::Warning), c.warnings);
        if (*c.says) {
            EXPECT_EQ(log.count(LogLevel::Warning, c.says), 1);
        }
        // A held key is only a warning; it does not count towards the problems.
        EXPECT_EQ(s.problems(), 0);
    }
}

TEST(AppRun, ATraceStartsWithItsFormatAndTheSaveFolderIsCheckedFirst) {
    AppRun r("trace-format");
    ASSERT_EQ(r.play(3), 0);
    std::vector<nlohmann::json> lines = r.lines("trace.jsonl");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front()["event"], "trace_started");
    EXPECT_EQ(lines.front()["format"], Trace::kFormat);
    EXPECT_EQ(lines.back()["event"], "run_ended");

    Log::setEcho(false);
    LogCapture log;
    GameOptions o;
    o.dataDir = std::string(SB_SOURCE_DIR) + "/data";
    // /proc is kept by the kernel and takes no new folders, not even from root, so this path fails
    // whoever runs the test.
    o.saveDir = "/proc/no-save-folder-here";
    o.headless = true;
    o.frames = 3;
    GameApp app(o);
    EXPECT_EQ(app.run(), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "cannot use the save folder /proc/no-save-folder-here"), 1);
}

// The script read whole from its file and the same text from memory give the same
// lines and the same reports (a CRLF line, a bad line, a last line with no line
// end); an empty file is an empty script, not a read error.
TEST(AppRun, ScriptFileAndTextReadAlike) {
    AppRun r("script-text");
    // The lines are out of order on purpose: frame 2 stands before frame 1, and each click still
    // has to come at its own frame.
    const std::string text = "{\"frame\": 2, \"type\": \"click\", \"target\": \"B\"}\r\nnot json\n"
                             "{\"frame\": 1, \"type\": \"click\", \"target\": \"A\"}";
    std::ofstream(r.dir / "s.jsonl", std::ios::binary) << text;
    std::ofstream(r.dir / "empty.jsonl").close();
    LogCapture log;
    Engine engine;
    // Nothing in an empty scene is called A or B, so each click that is fed leaves an error to
    // count.
    engine.startEmptyScene();
    ScriptedInput fromFile, fromText, empty;
    ASSERT_TRUE(fromFile.load((r.dir / "s.jsonl").string()));
    // Passing the file's path as the name gives both sources the same "s.jsonl:2" prefix in their
    // reports.
    ASSERT_TRUE(fromText.loadText(text, (r.dir / "s.jsonl").string()));
    for (ScriptedInput* s : {&fromFile, &fromText}) {
        for (long long frame = 0; frame < 3; ++frame) s->feed(engine, frame);
        EXPECT_TRUE(s->done(3));
    }
    EXPECT_EQ(log.count(LogLevel::Error, "s.jsonl:2: not a JSON object; line skipped"), 2);
    EXPECT_EQ(log.count(LogLevel::Error, "frame 1: click target \"A\""), 2);
    EXPECT_EQ(log.count(LogLevel::Error, "frame 2: click target \"B\""), 2);
    ASSERT_TRUE(empty.load((r.dir / "empty.jsonl").string()));
    EXPECT_TRUE(empty.done(0));
    // Three errors from each of the two sources, 2 * 3 = 6; the empty script adds none.
    EXPECT_EQ(log.count(LogLevel::Error), 6);
}

// --ui-dump writes the interface as drawn at the frames asked for, headless and
// without a picture; one it cannot write fails the run.
TEST(AppRun, UiDumpsAreWrittenAtTheirFramesAndAFailedOneFailsTheRun) {
    AppRun r("ui-dump");
    Log::setEcho(false);
    GameOptions o;
    o.dataDir = std::string(SB_SOURCE_DIR) + "/data";
    o.saveDir = (r.dir / "save").string();
    o.headless = true;
    o.frames = 40;
    // The second dump is asked for at 40, the same number as the run's frame count, so it covers
    // the very end of the run.
    o.uiDumps = {{30, (r.dir / "start.json").string()}, {40, (r.dir / "later.json").string()}};
    {
        // The inner scope destroys this app before its files are read and before another one uses
        // the same save folder.
        GameApp app(o);
        ASSERT_EQ(app.run(), 0);
    }
    for (const char* file : {"start.json", "later.json"}) {
        SCOPED_TRACE(file);
        // With exceptions off, broken JSON comes back as a discarded value; the next check then
        // fails under the file's name instead of throwing.
        const nlohmann::json j = nlohmann::json::parse(r.text(file), nullptr, false);
        ASSERT_TRUE(j.is_object());
        EXPECT_EQ(j["screen"], nlohmann::json::array({1080, 1920}));
        ASSERT_EQ(j["safeArea"].size(), 4u);
        bool title = false;
        for (const auto& e : j["elements"]) {
            ASSERT_EQ(e["rect"].size(), 4u);
            // A rect holds two corners, the smaller one first: entries 0 and 2 are compared on one
            // axis, 1 and 3 on the other.
            EXPECT_LE(e["rect"][0].get<double>(), e["rect"][2].get<double>());
            EXPECT_LE(e["rect"][1].get<double>(), e["rect"][3].get<double>());
            // The kind is tested first because e is const, and operator[] on a const object must
            // not be given a key it lacks.
            title = title || (e["kind"] == "text" && e["text"] == "SNACKBOX");
        }
        EXPECT_TRUE(title) << "the start screen of the level resumed";
    }
    EXPECT_EQ(nlohmann::json::parse(r.text("start.json"))["frame"], 30);

    // The parent folder does not exist, and frame 5 lies within the 10 played, so the dump is due
    // and cannot be written.
    o.uiDumps = {{5, (r.dir / "no-such-folder" / "x.json").string()}};
    o.frames = 10;
    GameApp failing(o);
    EXPECT_EQ(failing.run(), 1);
}
