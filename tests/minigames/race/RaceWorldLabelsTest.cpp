// The race's world labels as the frame draws them: no name tag over another
// however the rivals bunch, and no label showing through a panel.
#include "RaceFixture.h"

#include "engine/core/ViewCamera.h"
#include "engine/render/WorldTextRef.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <string>

using namespace sb;

namespace sbtest {

namespace {

const char* const kCanvas = "GameRoot/UI/Canvas";
std::string panel(const char* name) { return std::string(kCanvas) + "/" + name; }

struct Drawn {
    std::string text;
    float x0, y0, x1, y1; // screen pixels, y up
};

// The comparisons are strict, so boxes that merely share an edge do not overlap: with x from 0 to
// 10 and from 10 to 20, the test 10 < 10 fails.
bool overlap(const Drawn& a, const Drawn& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

class RaceLabels : public RaceFixture {
protected:
    // The world texts of the latest frame with their boxes on the screen: centred on
    // their position, as wide and tall as their text set at their size. Those the
    // screen's edge cuts are left out, as the renderer leaves them out.
    std::vector<Drawn> drawn() {
        std::vector<Drawn> out;
        const RenderFrame& f = world->render()->frame();
        ViewCamera* cam = ViewCamera::main(scene());
        if (!cam) return out;
        const Vec3 right = cam->transform().right(), up = cam->transform().up();
        const Vec2 screen = engine->screenSize();
        for (const WorldText& t : f.worldTexts) {
            const std::string text(f.text(t.text));
            // The text is measured at size 64 and scaled down linearly: ink 128 wide at a text
            // size of 0.5 becomes 128 * (0.5 / 64) = 1 world unit.
            const Vec2 ink = world->ui()->measureText(text, 64, t.bold) * (t.size / 64);
            const Vec3 c = cam->worldToScreen(t.position);
            // Half the width is laid off along the camera's own right axis and projected, so the
            // distance from the projected centre is the half width in pixels at that label's
            // depth. The height below works the same way along the up axis.
            const float w = std::abs(cam->worldToScreen(t.position + right * (ink.x / 2)).x - c.x);
            const float h = std::abs(cam->worldToScreen(t.position + up * (ink.y / 2)).y - c.y);
            Drawn d{text, c.x - w, c.y - h, c.x + w, c.y + h};
            // A centre that is not in front of the camera has no usable projection, hence the
            // depth test. A box touching the screen's edge still counts as whole.
            if (c.z > 0 && d.x0 >= 0 && d.x1 <= screen.x && d.y0 >= 0 && d.y1 <= screen.y) out.push_back(d);
        }
        return out;
    }
    // Tags are recognised by their text alone, so a label is returned once for every bot bearing
    // that name, and the count means separate rivals as long as their names differ. Bots without a
    // name object are passed over.
    std::vector<Drawn> tags() {
        std::vector<Drawn> out;
        for (const Drawn& d : drawn())
            for (Pavu_Bot* b : bots)
                if (b->botName && d.text == b->botName->text) out.push_back(d);
        return out;
    }
};

} // namespace

TEST_F(RaceLabels, BunchedRivalsNameTagsNeverCoverEachOtherNorTheMarker) {
    // Where the four rivals are put, relative to a point 7 units ahead of the player.
    const struct {
        const char* name;
        Vec3 at[4];
    } cases[] = {
        {"side by side", {{-1.2f, 0, 0}, {-0.4f, 0, 0}, {0.4f, 0, 0}, {1.2f, 0, 0}}},
        {"two on one spot", {{-0.2f, 0, 0}, {0.2f, 0, 0.1f}, {-3.5f, 0, 12}, {3.5f, 0, 12}}},
        {"in a file", {{0, 0, 0}, {0.3f, 0, 1.5f}, {-0.3f, 0, 3}, {0, 0, 4.5f}}},
        {"around the player", {{-0.9f, 0, -7.5f}, {0.9f, 0, -7.5f}, {0, 0, -6}, {0, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boot(1, "Race", true);
        frames(1);
        // The offsets in the table are added to this point, so z = -7.5 puts a rival half a unit
        // behind the player and z = -6 one unit ahead.
        const Vec3 ahead = player->transform().position() + Vec3{0, 0, 7};
        // The table has four places per case, so the fixture must not hold more than four bots.
        for (size_t i = 0; i < bots.size(); ++i) place(bots[i]->object(), ahead + c.at[i]);
        // The labels are read from the latest frame, so one has to run after the move; without it
        // the boxes would still belong to the old positions.
        frames(1);
        const std::vector<Drawn> all = drawn();
        // Starting at i + 1 compares each pair once and no label with itself. This covers whatever
        // world text was drawn, not just the name tags.
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j)
                EXPECT_FALSE(overlap(all[i], all[j])) << all[i].text << " over " << all[j].text;
        EXPECT_GE(tags().size(), 2u) << "bunched tags give way, most stay readable";
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const Drawn& d) { return d.text == "YOU"; }))
            << "the player's marker, nearest to the camera, keeps its place";
        world.reset();
    }
}

TEST_F(RaceLabels, NoWorldLabelShowsThroughAPanel) {
    boot(1, "Race", true);
    frames(1);
    // The baseline for the check after the settings close. It is taken before the start panel is
    // clicked, and the later count is too.
    const size_t atStart = drawn().size();
    ASSERT_GE(atStart, 2u) << "the marker and the rivals' tags are shown on the start screen";
    click(panel("StartPanel/SettingsButton"));
    ASSERT_TRUE(visible(panel("SettingsPanel")));
    frames(1);
    // The raw list is checked here rather than drawn(), which would also pass if labels were
    // merely cut by the screen's edge.
    EXPECT_TRUE(world->render()->frame().worldTexts.empty()) << "none under the settings";
    click(panel("SettingsPanel/Box/CloseButton"));
    frames(1);
    EXPECT_EQ(drawn().size(), atStart) << "and they come back when it closes";

    click(panel("StartPanel"));
    fingerDown();
    bool sawPlatformLabel = false;
    // The limit of 3600 rounds keeps a run that never finishes from looping forever; the assertion
    // after the loop then fails it.
    for (int f = 0; !visible(panel("LevelCompleteScorePanel")) && f < 60 * 60; ++f) {
        drive();
        // The flag is sticky: one frame with the label is enough, since it may have left the
        // screen again by the finish.
        for (const Drawn& d : drawn()) sawPlatformLabel |= d.text == "x5";
    }
    ASSERT_TRUE(visible(panel("LevelCompleteScorePanel")));
    fingerUp();
    EXPECT_TRUE(sawPlatformLabel) << "the last platform's label is shown on the way";
    for (int i = 0; i < 90; ++i) {
        frames(1);
        ASSERT_TRUE(world->render()->frame().worldTexts.empty()) << "frame " << i << " of the result";
    }
}

TEST_F(RaceLabels, NoWorldLabelShowsThroughTheGameOverPanel) {
    boot(1, "Race", true);
    startRace();
    for (Pavu_Bot* b : bots) place(b->object(), b->transform().position() - Vec3{0, 0, 25});
    // The wait ends at the panel or after 900 frames, and the assertion below tells the two apart.
    for (int f = 0; !visible(panel("GameOverPanel")) && f < 900; ++f) frames(1);
    ASSERT_TRUE(visible(panel("GameOverPanel")));
    frames(1);
    EXPECT_TRUE(world->render()->frame().worldTexts.empty());
}

} // namespace sbtest
