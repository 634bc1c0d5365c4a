/*
 * Runs the preferences store on real files in a temporary folder, both alone and inside an engine
 * that saves as frames go by. A value set in the store goes to a writer at the end of the frame,
 * lands in prefs.json with a second copy in prefs.backup.json, and is reported durable in the
 * trace at the start of the next frame. Many tests first plant a damaged, old or blocking file,
 * then open a store and compare its values, the set-aside files and the captured log. Log echo and
 * the trace observer are set through static calls, so they are not tied to one engine or store.
 */
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

using namespace sb;
namespace fs = std::filesystem;

namespace {
// The running test's name keeps tests apart, so a second call within one test gives the same path,
// emptied again. The folder itself is not created here: tests that plant files make it first, and
// the others leave that to the save.
fs::path freshFolder() {
    fs::path p = fs::temp_directory_path() /
                 ("sb-prefs-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(p);
    return p;
}
} // namespace

TEST(Preferences, ChangesAreHandedToTheWriterAtTheEndOfTheFrame) {
    fs::path dir = freshFolder();
    {
        // The inner block ends the engine before the folder under it is deleted.
        EngineConfig c;
        c.saveDir = dir.string();
        Engine e(c);
        e.startEmptyScene();
        e.prefs().setInt("currentLevel", 3);
        e.frame(1.0 / 60); // handed to the writer at the end of the frame
        // The writer works apart from the frame, so without this wait the second store could open
        // the folder before the file is there.
        e.saves().waitIdle();
        // A second store reading the file sees the value without any shutdown.
        PreferencesStore other;
        other.open(dir.string());
        EXPECT_EQ(other.getInt("currentLevel"), 3);
        // A finished save leaves no temporary file behind.
        EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));
    }
    fs::remove_all(dir);
}

TEST(Preferences, DamagedFilesAreSetAsideAndTheGameStartsFresh) {
    // One case for each way a file can be unusable: cut short, not JSON, an array instead of an
    // object, a string where a number belongs, a number past 32 bits (99999999999 against
    // 2147483647), and no content.
    const char* damaged[] = {"{\"currentLevel\": 4, \"progre",
                             "not json at all",
                             "[1, 2, 3]",
                             "{\"currentLevel\": \"four\"}",
                             "{\"currentLevel\": 99999999999}",
                             ""};
    for (const char* text : damaged) {
        fs::path dir = freshFolder();
        fs::create_directories(dir);
        std::ofstream(dir / "prefs.json") << text;
        // A new capture for each case, so the line count below belongs to one file alone.
        LogCapture log;
        Log::setEcho(false);
        PreferencesStore p;
        p.open(dir.string());
        EXPECT_FALSE(p.hasKey("currentLevel")) << text;
        EXPECT_EQ(log.lines().size(), 1u) << text;
        int setAside = 0;
        for (const auto& f : fs::directory_iterator(dir))
            setAside += f.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0;
        EXPECT_EQ(setAside, 1) << text;
        fs::remove_all(dir);
    }
}

// An absent key reads as 0, or as the second argument when one is given; once 7 is stored, the
// fallback of 1 no longer counts.
TEST(Preferences, MissingKeysReadTheFallback) {
    PreferencesStore p;
    p.open("");
    EXPECT_EQ(p.getInt("LastScene"), 0);
    EXPECT_EQ(p.getInt("LastScene", 1), 1);
    p.setInt("LastScene", 7);
    EXPECT_TRUE(p.hasKey("LastScene"));
    EXPECT_EQ(p.getInt("LastScene", 1), 7);
}

namespace {
const std::map<std::string, int> kSave = {
    {"currentLevel", 7}, {"progressedLevels", 12}, {"currentMoney", 340}, {"canSFX", 1}, {"LastScene", 3}};

// Binary mode keeps the bytes as they are on disk, so two files can be compared exactly. A file
// that cannot be opened reads as an empty string, not as an error.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test; each
// match adds 1. The folder must exist, or the iterator throws.
int filesStartingWith(const fs::path& dir, const std::string& prefix) {
    int n = 0;
    for (const auto& f : fs::directory_iterator(dir)) n += f.path().filename().string().rfind(prefix, 0) == 0;
    return n;
}
} // namespace

// Every single-bit flip of a save either changes nothing or is caught: with the
// second copy good, the player always goes on with exactly what was saved; with
// no second copy, a caught flip starts a new player rather than a changed one.
TEST(Preferences, EverySingleBitFlipIsHarmlessOrCaught) {
    Log::setEcho(false);
    const std::string good = PreferencesStore::encode(kSave);
    fs::path dir = freshFolder();
    fs::create_directories(dir);
    int caught = 0;
    for (size_t byte = 0; byte < good.size(); ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string bad = good;
            // Some flips leave well-formed JSON: bit 0 of 'c' (0x63) gives 'b' (0x62), which turns
            // currentLevel into burrentLevel. Parsing alone would miss that.
            bad[byte] = char(bad[byte] ^ (1 << bit));
            // Alone: the file reads as it was saved, or is refused.
            std::map<std::string, int> read;
            std::string reason;
            bool oldForm = false;
            bool ok = PreferencesStore::decode(bad, read, reason, oldForm);
            // A flip may be accepted only if all the values come out unchanged. ASSERT ends the
            // test at the first bad flip, which leaves the message readable among thousands of
            // cases.
            ASSERT_TRUE(!ok || read == kSave) << "byte " << byte << " bit " << bit;
            caught += !ok;
            // With the second copy beside it, the store goes on with exactly what was saved.
            // New files each time (rewriting one in place makes the file system flush it).
            fs::remove(dir / "prefs.json");
            fs::remove(dir / "prefs.backup.json");
            std::ofstream(dir / "prefs.json", std::ios::binary) << bad;
            std::ofstream(dir / "prefs.backup.json", std::ios::binary) << good;
            PreferencesStore p;
            p.open(dir.string());
            ASSERT_EQ(p.values(), kSave) << "byte " << byte << " bit " << bit;
            // Each refused file was renamed, not deleted, so without this the folder would grow by
            // a file for nearly every flip.
            for (const auto& f : fs::directory_iterator(dir))
                if (f.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) fs::remove(f.path());
        }
    }
    fs::remove_all(dir);
    EXPECT_GT(caught, int(good.size()) * 4); // most flips are caught, not merely harmless
}

// Both rounds use one folder. Finding two set-aside files shows that the second got a name of its
// own and did not replace the first.
TEST(Preferences, ASecondDamagedSaveIsSetAsideBesideTheFirst) {
    fs::path dir = freshFolder();
    fs::create_directories(dir);
    Log::setEcho(false);
    for (const char* text : {"{\"currentLevel\": 4, \"progre", "not json at all"}) {
        std::ofstream(dir / "prefs.json") << text;
        PreferencesStore p;
        p.open(dir.string());
        EXPECT_TRUE(p.values().empty());
    }
    EXPECT_EQ(filesStartingWith(dir, "prefs.json.corrupt-"), 2);
    fs::remove_all(dir);
}

TEST(Preferences, ASaveOfTheOldFlatFormIsReadAndRewrittenChecked) {
    fs::path dir = freshFolder();
    fs::create_directories(dir);
    std::ofstream(dir / "prefs.json") << R"({"currentLevel": 5, "currentMoney": 90})";
    PreferencesStore p;
    p.open(dir.string());
    EXPECT_EQ(p.getInt("currentLevel"), 5);
    EXPECT_EQ(p.getInt("currentMoney"), 90);
    // Nothing was set since the file was opened, so it is reading the old form that makes this
    // flush write.
    EXPECT_TRUE(p.flush());
    std::map<std::string, int> back;
    std::string reason;
    // Starts as true so that the check below proves decode cleared it.
    bool oldForm = true;
    EXPECT_TRUE(PreferencesStore::decode(slurp(dir / "prefs.json"), back, reason, oldForm)) << reason;
    EXPECT_FALSE(oldForm);
    EXPECT_EQ(back, p.values());
    // Two absent files would also compare equal; the successful decode above shows that there is
    // real content here.
    EXPECT_EQ(slurp(dir / "prefs.backup.json"), slurp(dir / "prefs.json"));
    fs::remove_all(dir);
}

TEST(Preferences, AFifoWhereTheSaveShouldBeNeitherBlocksNorIsRead) {
    fs::path dir = freshFolder();
    fs::create_directories(dir);
    // Without the FIFO in place the rest would prove nothing, hence ASSERT.
    ASSERT_EQ(::mkfifo((dir / "prefs.json").c_str(), 0644), 0);
    LogCapture log;
    Log::setEcho(false);
    PreferencesStore p;
    p.open(dir.string()); // would wait for a writer for ever if it opened the FIFO to read
    EXPECT_TRUE(p.values().empty());
    EXPECT_EQ(log.count(LogLevel::Warning, "not a regular file"), 1);
    p.setInt("currentLevel", 2);
    EXPECT_TRUE(p.flush()); // the save replaces the FIFO with a real file
    PreferencesStore again;
    again.open(dir.string());
    EXPECT_EQ(again.getInt("currentLevel"), 2);
    fs::remove_all(dir);
}

// Adding 1 to 2147483647 stays there, and -2147483647 minus 5 stops at -2147483648. A key that was
// not set counts from 0, so adding 3 to it gives 3.
TEST(Preferences, CountersSaturateInsteadOfOverflowing) {
    PreferencesStore p;
    p.open("");
    p.setInt("progressedLevels", 2147483647);
    p.addInt("progressedLevels", 1);
    EXPECT_EQ(p.getInt("progressedLevels"), 2147483647);
    p.setInt("currentMoney", -2147483647);
    p.addInt("currentMoney", -5);
    // Written as a subtraction because 2147483648 does not fit in an int, so the plain literal
    // would have a wider type.
    EXPECT_EQ(p.getInt("currentMoney"), -2147483647 - 1);
    p.addInt("fresh", 3);
    EXPECT_EQ(p.getInt("fresh"), 3);
}

TEST(Preferences, TheTraceSaysSavedOnlyOnceTheSaveIsDurable) {
    fs::path dir = freshFolder();
    std::vector<nlohmann::json> lines;
    // The observer is a plain function with a context pointer, so the lambda captures nothing and
    // reaches the vector through self.
    Trace::setObserver([](void* self, const nlohmann::json& l) { static_cast<decltype(lines)*>(self)->push_back(l); },
                       &lines);
    {
        EngineConfig c;
        c.saveDir = dir.string();
        Engine e(c);
        e.startEmptyScene();
        e.prefs().setInt("currentLevel", 3);
        e.prefs().setInt("currentMoney", 10);
        // The second change to currentLevel falls in the same frame, so the three calls make one
        // save that lists two keys.
        e.prefs().setInt("currentLevel", 4);
        e.frame(1.0 / 60); // handed to the writer at the end of this frame
        e.frame(1.0 / 60); // reported durable at the start of the next (headless runs wait for it)
        e.frame(1.0 / 60);
    }
    // Detached before the vector it points to goes out of scope; a later event would otherwise
    // write through a dangling pointer.
    Trace::setObserver(nullptr, nullptr);
    std::vector<nlohmann::json> saved;
    for (auto& l : lines)
        if (l["event"] == "prefs_saved") saved.push_back(l);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]["frame"], 2);
    EXPECT_EQ(saved[0]["keys"], nlohmann::json({"currentLevel", "currentMoney"}));
    fs::remove_all(dir);
}

TEST(Preferences, AFailingSaveIsReportedOncePerEpisodeAndRetried) {
    fs::path dir = freshFolder();
    // A folder holds the temporary file's name, so opening that name for writing fails.
    fs::create_directories(dir / "prefs.json.tmp"); // the new file cannot be written while this is here
    LogCapture log;
    Log::setEcho(false);
    {
        EngineConfig c;
        c.saveDir = dir.string();
        Engine e(c);
        e.startEmptyScene();
        // Each frame brings a new value and so a new failing save, yet the five failures count as
        // one episode with one error line.
        for (int i = 0; i < 5; ++i) {
            e.prefs().setInt("currentMoney", i);
            e.frame(1.0 / 60);
        }
        e.frame(1.0 / 60);
        EXPECT_EQ(log.count(LogLevel::Error, "could not save preferences"), 1);
        // No value changes after this, so the 4 read back below can only come from the store
        // trying again by itself.
        fs::remove(dir / "prefs.json.tmp");
        e.frame(1.0 / 60);
        e.frame(1.0 / 60);
    }
    PreferencesStore p;
    p.open(dir.string());
    EXPECT_EQ(p.getInt("currentMoney"), 4);
    EXPECT_EQ(log.count(LogLevel::Error, "could not save preferences"), 1);
    fs::remove_all(dir);
}

TEST(Preferences, AnOldFlatSaveThatIsNotThisGamesIsSetAsideNotTakenAsANewPlayer) {
    // A damaged key would otherwise read as a new player, and the rewrite in the
    // checked form would make the loss permanent.
    const std::vector<std::string> known{"currentLevel", "progressedLevels", "currentMoney", "LastScene"};
    // The keys an old flat save must contain. LastScene is known but not required: the second copy
    // below lacks it and is still accepted.
    const std::vector<std::string> counters{"currentLevel", "progressedLevels", "currentMoney"};
    struct Case {
        const char* flat;
        const char* copy; // the second copy beside it, or nullptr
        int levelAfter;   // 0: goes on as a new player
        // Part of the expected warning; nullptr means the file is accepted without a warning or a
        // set-aside file.
        const char* reason;
    };
    const Case cases[] = {
        {R"({"burrentLevel": 5, "progressedLevels": 5, "currentMoney": 40})", nullptr, 0,
         "unknown key \"burrentLevel\""},
        {R"({"progressedLevels": 5, "currentMoney": 40})", nullptr, 0, "without \"currentLevel\""},
        {R"({})", nullptr, 0, "without \"currentLevel\""},
        {R"({"burrentLevel": 5, "progressedLevels": 5, "currentMoney": 40})",
         R"({"currentLevel": 4, "progressedLevels": 4, "currentMoney": 30})", 4, "unknown key"},
        {R"({"currentLevel": 5, "progressedLevels": 5, "currentMoney": 40, "LastScene": 5})", nullptr, 5, nullptr},
    };
    Log::setEcho(false);
    for (const Case& c : cases) {
        fs::path dir = freshFolder();
        fs::create_directories(dir);
        std::ofstream(dir / "prefs.json") << c.flat;
        if (c.copy) std::ofstream(dir / "prefs.backup.json") << c.copy;
        LogCapture log;
        PreferencesStore p;
        // Has to come before open, which is where the old form is judged.
        p.expectOldForm(known, counters);
        p.open(dir.string());
        EXPECT_EQ(p.getInt("currentLevel"), c.levelAfter) << c.flat;
        bool setAside = false;
        for (const auto& f : fs::directory_iterator(dir))
            setAside |= f.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0;
        EXPECT_EQ(setAside, c.reason != nullptr) << c.flat;
        // The total is checked as well as the text, so an extra warning about the second copy
        // would fail the case.
        EXPECT_EQ(log.count(LogLevel::Warning), c.reason ? 1 : 0) << c.flat;
        if (c.reason) {
            EXPECT_EQ(log.count(LogLevel::Warning, c.reason), 1) << c.flat;
        }
        fs::remove_all(dir);
    }
}

TEST(Preferences, AFifoWhereASaveWritesItsTemporaryFileNeitherHangsNorPassesForSaved) {
    // A save writes two files, each through its own temporary name. Blocking either one must make
    // the whole save count as failed, even if the other could be written.
    for (const char* tmp : {"prefs.json.tmp", "prefs.backup.json.tmp"}) {
        fs::path dir = freshFolder();
        fs::create_directories(dir);
        ASSERT_EQ(::mkfifo((dir / tmp).c_str(), 0644), 0);
        LogCapture log;
        Log::setEcho(false);
        std::vector<nlohmann::json> saved;
        // Keeps just the durable reports, so an empty vector means that no save was claimed.
        Trace::setObserver(
            [](void* self, const nlohmann::json& l) {
                if (l["event"] == "prefs_saved") static_cast<std::vector<nlohmann::json>*>(self)->push_back(l);
            },
            &saved);
        {
            EngineConfig c;
            c.saveDir = dir.string();
            Engine e(c);
            e.startEmptyScene();
            e.prefs().setInt("currentLevel", 2);
            for (int i = 0; i < 6; ++i) e.frame(1.0 / 60); // would hang here opening the FIFO to write
            EXPECT_EQ(log.count(LogLevel::Error, "could not save preferences"), 1) << tmp;
            EXPECT_TRUE(saved.empty()) << tmp << ": a save that failed is not reported durable";
        }
        Trace::setObserver(nullptr, nullptr);
        fs::remove_all(dir);
    }
}
