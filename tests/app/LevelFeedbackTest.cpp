// Every level of the build list is heard and felt: whatever the player does and
// whatever the level answers with a sound (a press, a hop, a score, a loss)
// reaches the hand too, within two frames of it (a sound an animation starts
// comes a frame after the event that set it going). Each level is played by the same
// hands: the first tap, a tap, a press and a drag across the middle of the
// screen, then nothing until the level is decided or its longest clock is over.
#include "tests/support/LevelFixture.h"

#include <map>
#include <set>

using namespace sb;

namespace {

struct LevelFeedback : sbtest::LevelFixture, ::testing::WithParamInterface<std::string> {};

TEST_P(LevelFeedback, EverySoundOfPlayComesWithAHaptic) {
    boot(GetParam());
    startLevel();
    frames(30);
    fingerDown({540, 700});
    frames(2);
    fingerUp();
    frames(30);
    drag({300, 900}, {780, 1000}, 30, 10);
    for (int f = 0; f < 75 * 60 && !levelCompleteShown() && !gameOverShown(); ++f) frames(1);
    seconds(1);

    std::set<long long> felt;
    for (const auto& h : traceOf("haptic"))
        if (!h.value("suppressed", false)) felt.insert(h.value("frame", -1LL));
    std::map<std::string, int> played, unfelt;
    for (const auto& s : traceOf("sound")) {
        if (s.value("call", "") != "play" || s.value("loop", false)) continue;
        const std::string clip = s.value("clip", "");
        ++played[clip];
        const long long frame = s.value("frame", -1LL);
        const auto near = felt.lower_bound(frame - 2);
        if (near == felt.end() || *near > frame + 2) ++unfelt[clip];
    }
    EXPECT_FALSE(played.empty()) << GetParam() << ": the play was heard";
    for (const auto& [clip, n] : unfelt)
        ADD_FAILURE() << GetParam() << ": " << clip << " played " << played[clip] << " times, " << n
                      << " of them without a haptic within two frames";
}

INSTANTIATE_TEST_SUITE_P(BuildList, LevelFeedback, ::testing::ValuesIn(sbtest::shippedLevelNames()),
                         [](const auto& info) { return info.param; });

} // namespace
