/*
 * Pins the numbers and names by which presets and platforms are known outside the code. Table rows
 * and round trips check conversion in both directions, and bad inputs check that a failed lookup
 * returns false and leaves the caller's variable as it was. Changing a number or spelling here
 * means changing the data or traces that use it.
 */
#include "engine/haptics/HapticPreset.h"
#include "engine/haptics/HapticsPlatform.h"

#include <gtest/gtest.h>

#include <string>

namespace sb {
namespace {

// Scene data stores the numbers and the trace shows the names, so both are a contract.
TEST(HapticPresetTest, ValuesAndTraceNamesMatchTheSceneContract) {
    struct Row {
        int value;
        HapticPreset preset;
        const char* name;
    };
    const Row rows[] = {
        {0, HapticPreset::Selection, "selection"},      {1, HapticPreset::Success, "success"},
        {2, HapticPreset::Warning, "warning"},          {3, HapticPreset::Failure, "failure"},
        {4, HapticPreset::LightImpact, "light_impact"}, {5, HapticPreset::MediumImpact, "medium_impact"},
        {6, HapticPreset::HeavyImpact, "heavy_impact"}, {7, HapticPreset::RigidImpact, "rigid_impact"},
        {8, HapticPreset::SoftImpact, "soft_impact"},   {9, HapticPreset::None, "none"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        HapticPreset fromValue = HapticPreset::Warning;
        ASSERT_TRUE(hapticPresetFromValue(r.value, fromValue));
        EXPECT_EQ(fromValue, r.preset);
        EXPECT_STREQ(hapticPresetName(r.preset), r.name);
        HapticPreset fromName = HapticPreset::Warning;
        ASSERT_TRUE(hapticPresetFromName(r.name, fromName));
        EXPECT_EQ(fromName, r.preset);
    }
}

TEST(HapticPresetTest, OutOfRangeValuesAndNamesAreRejected) {
    // Starts as Success so the check after the four lookups can show that none of them wrote to
    // it.
    HapticPreset p = HapticPreset::Success;
    EXPECT_FALSE(hapticPresetFromValue(-1, p));
    // One past None, which is 9 and the highest valid value.
    EXPECT_FALSE(hapticPresetFromValue(10, p));
    // The enumerator's spelling is not accepted; the lookup wants "light_impact".
    EXPECT_FALSE(hapticPresetFromName("LightImpact", p));
    EXPECT_FALSE(hapticPresetFromName("", p));
    EXPECT_EQ(p, HapticPreset::Success);
    // A value outside the enum still yields a printable string, not null.
    EXPECT_STREQ(hapticPresetName(static_cast<HapticPreset>(42)), "unknown");
}

TEST(HapticsPlatformTest, NamesRoundTripAndOthersAreRejected) {
    for (HapticsPlatform p : {HapticsPlatform::Desktop, HapticsPlatform::Ios, HapticsPlatform::Android}) {
        // Starts as a platform other than p, so a lookup that returns true without writing fails
        // the comparison.
        HapticsPlatform back = p == HapticsPlatform::Ios ? HapticsPlatform::Android : HapticsPlatform::Ios;
        ASSERT_TRUE(hapticsPlatformFromName(hapticsPlatformName(p), back));
        EXPECT_EQ(back, p);
    }
    HapticsPlatform p = HapticsPlatform::Android;
    // Matching is case-sensitive: the enumerators' and vendors' spellings do not count.
    EXPECT_FALSE(hapticsPlatformFromName("iOS", p));
    EXPECT_FALSE(hapticsPlatformFromName("windows", p));
    EXPECT_EQ(p, HapticsPlatform::Android);
}

} // namespace
} // namespace sb
