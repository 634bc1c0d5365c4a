/*
 * Writes small JSON scenes, prefabs and build lists into a throwaway folder, reads them through
 * the scene loader or the data validator, and checks what comes out. A read gives either a scene,
 * whose objects and references are then followed, or a list of problems that each carry a file, a
 * JSON path and a reason. Several tests pass no engine, since data can be checked without one. The
 * last part covers the choice of main camera, the object limit for prefab copies and the lookup
 * that turns a JSON path into a line and column.
 */
#include "CoreTestTypes.h"

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/ViewCamera.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace sb;
using sbtest::journal;
using sbtest::Recorder;
namespace fs = std::filesystem;

namespace {
// A throwaway data folder with files written by each test.
struct DataDir {
    fs::path root;
    // Clears what an earlier run that was cut off may have left under the same name, then makes
    // the two folders the tests use.
    DataDir() {
        root = fs::temp_directory_path() /
               ("sb-data-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "prefabs");
    }
    // Runs on every way out of a test, including the early return of a failed ASSERT.
    ~DataDir() { fs::remove_all(root); }
    // Takes a path relative to the data folder and replaces a file that is already there. The
    // stream is a temporary, so the file is closed and complete by the time this returns.
    void write(const std::string& rel, const std::string& text) const {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel) << text;
    }
};

// The path has to match exactly while the reason may be any part of the message, so rewording
// around the key phrase does not break a test. An empty path stands for a problem with the whole
// file.
bool mentions(const std::vector<LoadProblem>& ps, const std::string& path, const std::string& reason) {
    for (auto& p : ps)
        if (p.path == path && p.reason.find(reason) != std::string::npos) return true;
    return false;
}

// One line per problem, in order. It serves as the failure message and, in the test of text in
// memory, as the value that is compared.
std::string dump(const std::vector<LoadProblem>& ps) {
    std::string s;
    for (auto& p : ps) s += describe(p) + "\n";
    return s;
}
} // namespace

TEST(SceneData, LoadsObjectsFieldsAndReferences) {
    DataDir d;
    // Object 1 refers to object 2, which stands later in the file, so references must not depend
    // on the order of objects. "1/Kid" names a child by its parent's id and its own name, which is
    // how an object without an id is reached.
    d.write("scenes/a.json", R"({"name": "A", "objects": [
        {"id": 1, "name": "Root", "tag": "Player", "layer": 9, "position": [1, 2, 3],
         "components": [{"type": "Recorder", "fields": {"label": "root", "value": 4, "peer": "1/Kid",
                         "numbers": [1, 2, 3], "other": 2}}],
         "children": [{"name": "Kid", "components": [{"type": "Recorder", "fields": {"label": "kid"}}]}]},
        {"id": 2, "name": "Second", "active": false}
    ]})");
    // Declared before the result, and so destroyed after the scene that was read with its address.
    Engine e;
    auto r = readSceneFile(&e, d.root.string(), "scenes/a.json", 1);
    ASSERT_TRUE(r.scene) << dump(r.problems);
    Scene& s = *r.scene;
    EXPECT_EQ(s.name(), "A");
    SceneObject* root = s.find("Root");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->tag, "Player");
    EXPECT_EQ(root->layer, 9);
    EXPECT_EQ(root->transform().position(), (Vec3{1, 2, 3}));
    auto* rec = root->getComponent<Recorder>();
    EXPECT_EQ(rec->value, 4);
    EXPECT_EQ(rec->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(rec->peer->label, "kid");
    EXPECT_EQ(rec->other->name, "Second");
    EXPECT_FALSE(rec->other->isActiveSelf());
}

TEST(SceneData, ValidatorReportsEachProblemWithPathAndReason) {
    DataDir d;
    // One file holds every mistake, which shows that checking goes on after the first problem.
    // Object 2 does exist, so "peer" fails for want of a Recorder on it, not as a dangling id; the
    // repeated id 1 is reported at its second use.
    d.write("scenes/bad.json", R"({"objects": [
        {"id": 1, "components": [
            {"type": "NoSuchBehaviour"},
            {"type": "Recorder", "fields": {"valu": 1, "value": "ten", "speed": [1], "other": 99, "peer": 2}}]},
        {"id": 2, "layer": 40},
        {"id": 1}
    ]})");
    // A null engine is enough here: the problems are found from the data alone.
    auto r = readSceneFile(nullptr, d.root.string(), "scenes/bad.json", 1);
    EXPECT_FALSE(r.scene);
    const auto& p = r.problems;
    EXPECT_TRUE(mentions(p, "/objects/0/components/0/type", "unknown behaviour")) << dump(p);
    EXPECT_TRUE(mentions(p, "/objects/0/components/1/fields/valu", "unknown field")) << dump(p);
    EXPECT_TRUE(mentions(p, "/objects/0/components/1/fields/value", "expected an integer")) << dump(p);
    EXPECT_TRUE(mentions(p, "/objects/0/components/1/fields/speed", "expected a number")) << dump(p);
    EXPECT_TRUE(mentions(p, "/objects/0/components/1/fields/other", "dangling id 99")) << dump(p);
    EXPECT_TRUE(mentions(p, "/objects/0/components/1/fields/peer", "has no Recorder")) << dump(p);
    EXPECT_TRUE(mentions(p, "/objects/1/layer", "0..31")) << dump(p);
    EXPECT_TRUE(mentions(p, "/objects/2/id", "used twice")) << dump(p);
    for (auto& pr : p) EXPECT_EQ(pr.file, "scenes/bad.json");
}

TEST(SceneData, LimitsRefuseHostileFiles) {
    DataDir d;
    // Seventy arrays inside the outer object make 71 levels, past the limit of 64.
    std::string deep = std::string(70, '[') + std::string(70, ']');
    d.write("scenes/deep.json", "{\"objects\": " + deep + "}");
    // The prefab names itself through a child, so expanding it would not end.
    d.write("prefabs/loop.json", R"({"objects": [{"name": "L", "children": [{"prefab": "prefabs/loop.json"}]}]})");
    d.write("scenes/loop.json", R"({"objects": [{"prefab": "prefabs/loop.json"}]})");
    d.write("scenes/escape.json", R"({"objects": [{"prefab": "../../etc/passwd"}]})");
    std::string many = "{\"objects\": [";
    // Each of the 150 objects has a layer outside 0..31 and so gives a problem of its own, more
    // than the listing holds.
    for (int i = 0; i < 150; ++i) many += std::string(i ? "," : "") + "{\"layer\": 99}";
    d.write("scenes/many.json", many + "]}");
    d.write("scenes/broken.json", R"({"objects": [ {"name": )");

    struct Case {
        const char* file;
        const char* reason;
    } cases[] = {
        {"scenes/deep.json", "deeper than 64"},
        {"scenes/loop.json", "contains itself"},
        {"scenes/escape.json", "outside the data folder"},
        {"scenes/broken.json", "not valid JSON"},
        {"scenes/missing.json", "not found"},
    };
    // Only the reason is searched for, in any problem of the file, since these refusals need not
    // share a path.
    for (auto& c : cases) {
        auto r = readSceneFile(nullptr, d.root.string(), c.file, 1);
        EXPECT_FALSE(r.scene) << c.file;
        bool found = false;
        for (auto& p : r.problems) found = found || p.reason.find(c.reason) != std::string::npos;
        EXPECT_TRUE(found) << c.file << "\n" << dump(r.problems);
    }
    // 100 problems and the closing note make 101 entries.
    auto r = readSceneFile(nullptr, d.root.string(), "scenes/many.json", 1);
    // The listing stops after 100 problems in one file, and says so.
    EXPECT_EQ(r.problems.size(), 101u);
    EXPECT_NE(r.problems.back().reason.find("more than 100"), std::string::npos);
}

// A scene's text in memory reads exactly as its file would: the same objects or
// the same problems, with the prefabs it names still read from the data folder.
TEST(SceneData, TextInMemoryReadsAsItsFileWould) {
    DataDir d;
    d.write("prefabs/kid.json", R"({"objects": [{"name": "Kid", "layer": 3}]})");
    d.write("prefabs/bad.json", R"({"objects": [{"name": "Bad", "layer": 77}]})");
    struct Case {
        const char* name;
        std::string text;
        bool loads;
    } cases[] = {
        {"with a prefab", R"({"name": "T", "objects": [{"id": 1, "name": "A"}, {"prefab": "prefabs/kid.json"}]})",
         true},
        {"problem in a prefab", R"({"objects": [{"prefab": "prefabs/bad.json"}]})", false},
        {"problem in the scene", R"({"objects": [{"id": 1, "layer": 40}], "nmae": "x"})", false},
        {"broken", R"({"objects": [ {"name": )", false},
        {"too deep", "{\"objects\": " + std::string(70, '[') + std::string(70, ']') + "}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same text goes to disk and to the reader in memory, under the same relative name, so
        // that the problem lists can be compared word for word, file names included.
        d.write("scenes/t.json", c.text);
        auto file = readSceneFile(nullptr, d.root.string(), "scenes/t.json", 1);
        auto text = readSceneText(nullptr, d.root.string(), "scenes/t.json", c.text, 1);
        EXPECT_EQ(bool(file.scene), c.loads) << dump(file.problems);
        EXPECT_EQ(bool(text.scene), c.loads) << dump(text.problems);
        // Compares number, order, paths and reasons at once.
        EXPECT_EQ(dump(text.problems), dump(file.problems));
        if (file.scene && text.scene) {
            EXPECT_EQ(text.scene->name(), file.scene->name());
            // Kid exists only in the prefab file, so finding it shows that the data folder was
            // read for text in memory too.
            EXPECT_TRUE(text.scene->find("Kid"));
        }
    }
    // Text past the file limit is refused before it is parsed, as a file that size is.
    std::string huge = "{\"objects\": []}" + std::string(kMaxDataFileBytes, ' ');
    // The trailing spaces are legal JSON and the objects are empty, so nothing but the size can be
    // the reason for refusal.
    auto r = readSceneText(nullptr, d.root.string(), "scenes/huge.json", huge, 1);
    EXPECT_FALSE(r.scene);
    EXPECT_TRUE(mentions(r.problems, "", "larger than 16 MiB")) << dump(r.problems);
}

// Numbers and ids that the parser or the engine cannot hold are refused as load
// errors with their path, never thrown out of the loader (which runs on the
// background thread during play).
TEST(SceneData, NumbersAndIdsOutOfRangeAreLoadErrors) {
    DataDir d;
    // 1e400 is past the largest double (about 1.8e308), so the parser itself fails and there is no
    // path to give. 2e6 and 5e7 parse well but lie outside the accepted ranges, so they are
    // reported at their place. 18446744073709551615 is 2^64 - 1: it fits an unsigned 64-bit number
    // but not a signed one. The id inside the string path has twenty nines and fits neither.
    struct Case {
        const char* name;
        const char* objects;
        const char* path;
        const char* reason;
    } cases[] = {
        {"huge float in a position", R"([{"name": "A", "position": [0, 1e400, 0]}])", "", "not valid JSON"},
        {"huge float in a field", R"([{"components": [{"type": "Recorder", "fields": {"speed": -1e400}}]}])", "",
         "not valid JSON"},
        {"float beyond the sane range", R"([{"name": "A", "position": [0, 2e6, 0]}])", "/objects/0/position",
         "numbers"},
        {"field beyond the sane range", R"([{"components": [{"type": "Recorder", "fields": {"speed": 5e7}}]}])",
         "/objects/0/components/0/fields/speed", "out of range"},
        {"id past 64 bits", R"([{"id": 18446744073709551615, "name": "A"}])", "/objects/0/id", "64 bits"},
        {"reference id past 64 bits in a path",
         R"([{"id": 1, "name": "A", "children": [{"name": "Glass"}]}, {"components": [{"type": "Recorder", "fields": {"other": "99999999999999999999/Glass"}}]}])",
         "/objects/1/components/0/fields/other", "out of range"},
        {"reference id past 64 bits",
         R"([{"components": [{"type": "Recorder", "fields": {"other": 18446744073709551615}}]}])",
         "/objects/0/components/0/fields/other", "64 bits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.write("scenes/n.json", std::string(R"({"objects": )") + c.objects + "}");
        // Declared outside the macro because the assignment inside it must still be readable
        // afterwards.
        SceneFileResult r;
        ASSERT_NO_THROW(r = readSceneFile(nullptr, d.root.string(), "scenes/n.json", 1));
        EXPECT_FALSE(r.scene);
        EXPECT_TRUE(mentions(r.problems, c.path, c.reason)) << dump(r.problems);
    }
}

TEST(SceneData, PrefabCopiesRemapInnerReferencesAndKeepOuterOnes) {
    DataDir d;
    // The prefab uses id 1 for its own root, and the scene below uses id 1 for Outside. The clash
    // is deliberate: "1/Tail" in here must lead to the copy's own child, while "other": 1 in the
    // scene must lead to Outside.
    d.write("prefabs/pair.json", R"({"objects": [{"id": 1, "name": "Pair",
        "components": [{"type": "Recorder", "fields": {"label": "head", "peer": "1/Tail"}}],
        "children": [{"name": "Tail", "components": [{"type": "Recorder", "fields": {"label": "tail"}}]}]}]})");
    d.write("scenes/p.json", R"({"objects": [
        {"id": 1, "name": "Outside"},
        {"id": 2, "prefab": "prefabs/pair.json", "name": "First", "position": [5, 0, 0],
         "components": [{"type": "Recorder", "fields": {"other": 1}}]},
        {"id": 3, "name": "Spawner", "components": [{"type": "Recorder", "fields": {"other": {"prefab": "prefabs/pair.json"}, "peer": "2/Tail"}}]}
    ]})");
    Engine e;
    e.setBuildList({{"scenes/p.json", "p"}, {"scenes/p.json", "p"}});
    auto r = readSceneFile(&e, d.root.string(), "scenes/p.json", 1);
    ASSERT_TRUE(r.scene) << dump(r.problems);
    Scene& s = *r.scene;
    SceneObject* first = s.find("First");
    ASSERT_TRUE(first);
    auto* head = first->getComponent<Recorder>();
    // The scene sets just "other" on this Recorder; the label still comes from the prefab, so the
    // fields are merged and not replaced.
    EXPECT_EQ(head->label, "head");
    EXPECT_EQ(first->transform().position().x, 5);
    // Inside the copy: the peer is the copy's own tail.
    EXPECT_EQ(&head->peer->object(), &first->transform().find("Tail")->object());
    EXPECT_EQ(head->other->name, "Outside");
    // "2/Tail" in the scene reaches into the prefab copy that was placed as id 2.
    auto* spawner = s.find("Spawner")->getComponent<Recorder>();
    EXPECT_EQ(spawner->peer->label, "tail");
    // A field that names a prefab gets a template object, kept apart from the copies placed in the
    // scene.
    ASSERT_TRUE(spawner->other);
    EXPECT_TRUE(spawner->other->isTemplate());
    // Copying the template at run time: the outside reference (none here) and the inner one.
    SceneObject* copy = s.instantiate(*spawner->other);
    auto* copyHead = copy->getComponent<Recorder>();
    // Comparing addresses tells the copy's Tail from the template's, which has the same name and
    // label.
    EXPECT_EQ(&copyHead->peer->object(), &copy->transform().find("Tail")->object());
    EXPECT_FALSE(copy->isTemplate());
}

TEST(SceneData, EventBindingsResolveTargetsAndOperations) {
    DataDir d;
    // A binding names a target id, a behaviour on it, an operation and, where the operation takes
    // one, an argument. Both bindings aim at object 2, from object 1 that comes before it.
    d.write("scenes/ev.json", R"({"objects": [
        {"id": 1, "name": "Button", "components": [{"type": "Recorder", "fields": {"label": "b",
            "onPing": [{"target": 2, "behaviour": "Recorder", "op": "Ping"},
                       {"target": 2, "behaviour": "Recorder", "op": "Add", "arg": 3}]}}]},
        {"id": 2, "name": "Target", "components": [{"type": "Recorder", "fields": {"label": "t"}}]}
    ]})");
    d.write("scenes/evbad.json", R"({"objects": [
        {"id": 1, "components": [{"type": "Recorder", "fields": {
            "onPing": [{"target": 1, "behaviour": "Recorder", "op": "Nope"},
                       {"target": 1, "behaviour": "Recorder", "op": "Add"}]}}]}]})");
    Engine e;
    auto r = readSceneFile(&e, d.root.string(), "scenes/ev.json", 1);
    ASSERT_TRUE(r.scene) << dump(r.problems);
    // The journal is shared, so lines left by earlier work have to go before the invoke.
    journal().clear();
    auto* b = r.scene->find("Button")->getComponent<Recorder>();
    b->onPing.invoke();
    // One invoke runs both bindings: Ping leaves the line in the journal, and Add with 3 shows in
    // the target's value.
    EXPECT_EQ(journal(), (std::vector<std::string>{"t:Ping"}));
    EXPECT_EQ(r.scene->find("Target")->getComponent<Recorder>()->value, 3);
    auto bad = readSceneFile(&e, d.root.string(), "scenes/evbad.json", 1);
    // The path ends in the binding's index: 0 names an operation that does not exist, 1 leaves out
    // the argument that Add needs.
    EXPECT_TRUE(mentions(bad.problems, "/objects/0/components/0/fields/onPing/0", "no operation \"Nope\""))
        << dump(bad.problems);
    EXPECT_TRUE(mentions(bad.problems, "/objects/0/components/0/fields/onPing/1", "give \"arg\""))
        << dump(bad.problems);
}

TEST(SceneData, BuildListPathsMustStayInsideTheDataFolder) {
    DataDir d;
    d.write("build.json", R"({"scenes": ["scenes/a.json", "../outside.json"]})");
    d.write("scenes/a.json", R"({"objects": []})");
    // The same bad list is checked twice: the validator names the entry at index 1, and the engine
    // refuses to load the list at all.
    auto problems = validateData(d.root.string());
    EXPECT_TRUE(mentions(problems, "/scenes/1", "outside the data folder")) << dump(problems);
    EngineConfig config;
    config.dataDir = d.root.string();
    Engine e(config);
    Log::setEcho(false);
    EXPECT_FALSE(e.loadBuildList());
}

// A level that loads but asks for more work than a frame can do: the validator
// counts what its prefabs bring too, and a scene within the budget passes.
TEST(SceneData, TheValidatorReportsScenesOverATypesBudget) {
    DataDir d;
    d.write("build.json", R"({"scenes": ["scenes/few.json", "scenes/many.json"]})");
    // One use of this prefab brings two Costly components, one on the root and one on its child.
    d.write("prefabs/pair.json",
            R"({"objects": [{"name": "Pair", "components": [{"type": "Costly"}],
                "children": [{"name": "B", "components": [{"type": "Costly"}]}]}]})");
    // 2 from the prefab and 1 of its own make 3, exactly the budget, so this scene must pass.
    d.write("scenes/few.json", R"({"objects": [{"id": 1, "prefab": "prefabs/pair.json"},
        {"id": 2, "name": "C", "components": [{"type": "Costly"}]}]})");
    // Two copies make 4, one too many, though the scene file itself does not mention Costly.
    d.write("scenes/many.json", R"({"objects": [{"id": 1, "prefab": "prefabs/pair.json"},
        {"id": 2, "prefab": "prefabs/pair.json"}]})");
    auto problems = validateData(d.root.string());
    // Exactly one problem, which also proves that the scene at the limit was not reported.
    ASSERT_EQ(problems.size(), 1u) << dump(problems);
    EXPECT_EQ(problems[0].file, "scenes/many.json");
    EXPECT_TRUE(mentions(problems, "", "4 Costly components")) << dump(problems);
    EXPECT_TRUE(mentions(problems, "", "at most 3")) << dump(problems);
}

TEST(SceneData, TheMainCameraIsTheFirstActiveEnabledCameraMarkedMain) {
    Engine e;
    Scene& s = e.startEmptyScene("Cameras");
    // Makes one camera per call, so the order of the calls below is the order of creation. The
    // first three each fail a single condition, and the last two meet all of them.
    auto camera = [&](const char* name, bool isMain, bool enabled, bool active) {
        SceneObject* o = s.createObject(name);
        auto* c = o->addComponent<ViewCamera>();
        c->isMain = isMain;
        c->setEnabled(enabled);
        o->setActive(active);
        return c;
    };
    camera("Unmarked", false, true, true);
    camera("Disabled", true, false, true);
    camera("Inactive", true, true, false);
    ViewCamera* first = camera("First", true, true, true);
    camera("Second", true, true, true);
    EXPECT_EQ(ViewCamera::main(s), first);
    // The choice is made anew at each call: with First disabled, the next match takes over.
    first->setEnabled(false);
    EXPECT_EQ(ViewCamera::main(s)->object().name, "Second");
}

// A level of many uses of a larger prefab is refused while the copies are
// counted, at the use that passes the limit, before the rest are made.
TEST(SceneData, PrefabCopiesCountTowardsTheObjectLimitBeforeTheyAreMade) {
    DataDir d;
    std::string kids;
    // Nine children and the root make ten objects for each use of the prefab.
    for (int i = 0; i < 9; ++i) kids += std::string(i ? ", " : "") + "{\"name\": \"Part" + std::to_string(i) + "\"}";
    d.write("prefabs/ten.json", R"({"objects": [{"name": "Ten", "children": [)" + kids + "]}]}");
    std::string scene = R"({"name": "Crowd", "objects": [)";
    for (int i = 0; i < 20000; ++i) scene += std::string(i ? ",\n" : "\n") + R"({"prefab": "prefabs/ten.json"})";
    scene += "]}";
    Log::setEcho(false);
    auto r = readSceneText(nullptr, d.root.string(), "scenes/crowd.json", scene, 1);
    EXPECT_FALSE(r.scene);
    // A single problem shows that reading stopped at the use that broke the limit and did not
    // report each one after it.
    ASSERT_EQ(r.problems.size(), 1u) << dump(r.problems);
    EXPECT_NE(r.problems[0].reason.find("more than 100000 objects"), std::string::npos) << dump(r.problems);
    // The template's own ten, then ten per copy: use 9999 is the one past the limit.
    EXPECT_EQ(r.problems[0].path.rfind("/objects/9999", 0), 0u) << dump(r.problems);
    EXPECT_EQ(r.problems[0].line, 10001);
}

TEST(JsonPosition, FindsTheValueAtAPointer) {
    const std::string text =
        "{\"name\": \"A\",\n \"objects\": [\n  {\"id\": 1, \"fields\": {\"a\\\"b\": [1, {\"x\": 2}]}},\n"
        "  {\"id\": 2, \"name\": \"B\"}\n ]}";
    struct Case {
        std::string pointer;
        int line, column;
    };
    // Lines and columns count from 1 and point at the first character of the value, not of its
    // key: in the first line, {"name": takes columns 1 to 8 and a space the ninth, so "A" starts
    // at 10. The key with a quote in it is given with its backslash, as it is spelled in the text.
    // An index past the end, such as 7, falls back to the array itself.
    const std::vector<Case> table = {
        {"", 1, 1},
        {"/name", 1, 10},
        {"/objects", 2, 13},
        {"/objects/0", 3, 3},
        {"/objects/0/id", 3, 10},
        {"/objects/0/fields/a\\\"b/1/x", 3, 42},
        {"/objects/1/name", 4, 21},
        {"/objects/1/nope", 4, 3}, // the deepest value on the path that exists
        {"/objects/7", 2, 13},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.pointer);
        TextPosition p = jsonPointerPosition(text, c.pointer);
        EXPECT_EQ(p.line, c.line);
        EXPECT_EQ(p.column, c.column);
    }
    EXPECT_EQ(jsonPointerPosition("", "/a").line, 0);
    // A text cut short never reads past its end.
    EXPECT_EQ(jsonPointerPosition("{\"a\": [1, {\"b\": \"x", "/a/1/b").line, 1);
}
