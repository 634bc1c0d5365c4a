// Counting the objects of a tag that are left: the label follows the count and
// the level is won when the last one goes, on a small level made of the
// shipped game root.
#include "../ui/GameRootFixture.h"

#include "behaviours/LevelOutcome.h"
#include "behaviours/LevelTagCount.h"
#include "engine/core/Log.h"
#include "engine/ui/UiText.h"

using namespace sb;

namespace {

struct TagCount : sbtest::GameRootFixture {
    // An outcome (id 10), the count (id 20) bound to its Win, a label (id 21)
    // and three objects tagged "Piece".
    void level(const std::string& tag) {
        boot(R"({"id": 10, "name": "Outcome", "components": [{"type": "LevelOutcome", "fields": {"winDelay": 0}}]},
             {"id": 20, "name": "Left", "components": [{"type": "LevelTagCount", "fields": {"tag": ")" +
             tag + R"(", "label": 21, "format": "Pieces: {}",
               "onNoneLeft": [{"target": 10, "behaviour": "LevelOutcome", "op": "Win"}]}}]},
             {"id": 21, "name": "Label", "components": [{"type": "UiText"}]},
             {"id": 30, "name": "A", "tag": "Piece"}, {"id": 31, "name": "B", "tag": "Piece"},
             {"id": 32, "name": "C", "tag": "Piece"}, {"id": 33, "name": "Plate", "tag": "Untagged"})");
        result = engine->activeScene()->findObjectOfType<LevelOutcome>();
        ASSERT_TRUE(result);
    }
    std::string label() const { return find("Label")->getComponent<UiText>()->text; }
    LevelOutcome* result = nullptr;
};

TEST_F(TagCount, TheLabelFollowsTheCountAndTheLastOneGoneWins) {
    level("Piece");
    frames(1);
    EXPECT_EQ(label(), "Pieces: 3");
    Scene& s = *engine->activeScene();
    s.destroy(find("A"));
    frames(1);
    EXPECT_EQ(label(), "Pieces: 2") << "one being destroyed counts no more";
    find("B")->setActive(false); // switched off: not counted
    s.destroy(find("C"));
    frames(2);
    EXPECT_EQ(label(), "Pieces: 0");
    EXPECT_TRUE(result->decided);
    EXPECT_TRUE(result->won);
    // Back on after the level is decided: the count stands still.
    find("B")->setActive(true);
    frames(2);
    EXPECT_EQ(label(), "Pieces: 0");
}

TEST_F(TagCount, NoObjectOfTheTagOrNoTagNeverWins) {
    struct Case {
        const char* tag;
        int errors;
    };
    for (Case c : {Case{"Ghost", 0}, Case{"", 1}}) {
        SCOPED_TRACE(c.tag);
        LogCapture log;
        level(c.tag);
        frames(5);
        EXPECT_FALSE(result->decided);
        EXPECT_EQ(log.count(LogLevel::Error), c.errors);
        world.reset();
    }
}

} // namespace
