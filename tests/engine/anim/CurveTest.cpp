/*
 * Checks how curves and colour gradients turn sorted keys into a value at a given time. Each test
 * builds its keys in code, evaluates at chosen times and compares with values worked out by hand.
 * Outside the keys the nearest end value holds; between them the interpolation mode decides, and
 * in smooth mode the tangents do too. Changing the mode keeps the keys, so several tests run one
 * curve through both modes.
 */
#include "engine/anim/ColorGradient.h"
#include "engine/anim/Curve.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sb;

TEST(Curve, EmptyIsZeroAndConstantIsFlat) {
    Curve empty;
    EXPECT_EQ(empty.evaluate(0.5f), 0.0f);
    Curve c = Curve::constant(3);
    EXPECT_EQ(c.evaluate(-10), 3.0f);
    EXPECT_EQ(c.evaluate(10), 3.0f);
}

// The keys cover only 0.2 to 0.8. NaN is ordered against no key, so its result has to be fixed
// explicitly: it gives the first value, as times before the start do.
TEST(Curve, HoldsEndValuesOutsideItsKeys) {
    Curve c({{0.2f, 1}, {0.8f, 5}});
    for (CurveInterpolation mode : {CurveInterpolation::Linear, CurveInterpolation::Smooth}) {
        c.setInterpolation(mode);
        EXPECT_EQ(c.evaluate(0.0f), 1.0f);
        EXPECT_EQ(c.evaluate(-INFINITY), 1.0f);
        EXPECT_EQ(c.evaluate(NAN), 1.0f);
        EXPECT_EQ(c.evaluate(1.0f), 5.0f);
        EXPECT_EQ(c.evaluate(INFINITY), 5.0f);
    }
}

TEST(Curve, TwoAutoKeysAreAStraightLineInEitherMode) {
    Curve c = Curve::line(0, 0, 2, 4);
    for (CurveInterpolation mode : {CurveInterpolation::Linear, CurveInterpolation::Smooth}) {
        c.setInterpolation(mode);
        // The line runs from (0, 0) to (2, 4), a slope of 2, so time 1.7 gives 3.4.
        for (float t : {0.1f, 0.5f, 1.0f, 1.7f}) EXPECT_NEAR(c.evaluate(t), 2 * t, 1e-5f) << t;
    }
}

TEST(Curve, SmoothUsesTheKeysTangents) {
    // Flat tangents at both ends give the smoothstep shape 3s^2 - 2s^3.
    CurveKey a{0, 0, 0, 0, false}, b{1, 1, 0, 0, false};
    Curve c({a, b});
    // 3 × 0.0625 - 2 × 0.015625 = 0.15625, below the 0.25 that a straight line gives.
    EXPECT_NEAR(c.evaluate(0.25f), 0.15625f, 1e-6f);
    EXPECT_NEAR(c.evaluate(0.5f), 0.5f, 1e-6f);
    c.setInterpolation(CurveInterpolation::Linear);
    EXPECT_NEAR(c.evaluate(0.25f), 0.25f, 1e-6f);

    // Tangents are slopes per unit of time, whatever the segment's length.
    for (float length : {1.0f, 2.0f, 5.0f}) {
        Curve ramp({CurveKey{0, 0, 0, 2, false}, CurveKey{length, 0, 0, 0, false}});
        // The step is small enough for the ratio to stand for the starting slope, yet not exact:
        // at length 1 it is about 1.996, hence the tolerance.
        EXPECT_NEAR(ramp.evaluate(1e-3f) / 1e-3f, 2.0f, 0.02f) << length;
        EXPECT_NEAR(ramp.evaluate(length / 2), 0.125f * length * 2, 1e-5f) << length; // h10(0.5) × dt × m
    }
}

TEST(Curve, InnerAutoKeyTakesTheSlopeBetweenItsNeighbours) {
    // The inner slope comes from the outer keys: (0 - 0) / (2 - 0) = 0.
    Curve c({{0, 0}, {1, 1}, {2, 0}});
    // Peak key: the neighbours are level, so the curve is flat there and the peak is a maximum.
    EXPECT_NEAR(c.evaluate(1.0f), 1.0f, 1e-6f);
    EXPECT_LT(c.evaluate(0.95f), 1.0f);
    EXPECT_LT(c.evaluate(1.05f), 1.0f);
    EXPECT_NEAR(c.evaluate(0.95f), c.evaluate(1.05f), 1e-5f);
}

TEST(Curve, KeysAddedOutOfOrderAreSortedAndEqualTimesMakeAJump) {
    Curve c;
    c.setInterpolation(CurveInterpolation::Linear);
    c.addKey(1, 10);
    c.addKey(0, 0);
    c.addKey(0.5f, 5);
    c.addKey(0.5f, 8); // after the first key at 0.5: a step from 5 to 8
    ASSERT_EQ(c.keys().size(), 4u);
    EXPECT_EQ(c.startTime(), 0.0f);
    EXPECT_EQ(c.endTime(), 1.0f);
    EXPECT_NEAR(c.evaluate(0.25f), 2.5f, 1e-6f);
    // Past the jump the segment starts from the later key, 8, and is halfway to 10. Starting from
    // 5 would give 7.5.
    EXPECT_NEAR(c.evaluate(0.75f), 9.0f, 1e-6f);
}

TEST(ColorGradient, InterpolatesBetweenKeysAndHoldsOutside) {
    ColorGradient g;
    EXPECT_EQ(g.evaluate(0.3f), ColorRgba(1, 1, 1, 1)); // empty: white
    g.addKey(1, {0, 0, 1, 0});
    g.addKey(0, {1, 0, 0, 1});
    g.addKey(0.5f, {0, 1, 0, 1});
    // The keys went in as 1, 0, 0.5, so this also needs sorting: halfway from red at 0 to green at
    // 0.5.
    ColorRgba quarter = g.evaluate(0.25f);
    EXPECT_NEAR(quarter.r, 0.5f, 1e-6f);
    EXPECT_NEAR(quarter.g, 0.5f, 1e-6f);
    EXPECT_NEAR(quarter.a, 1.0f, 1e-6f);
    ColorRgba late = g.evaluate(0.75f);
    EXPECT_NEAR(late.g, 0.5f, 1e-6f);
    EXPECT_NEAR(late.b, 0.5f, 1e-6f);
    // Alpha is interpolated like the colours, here halfway from 1 to 0.
    EXPECT_NEAR(late.a, 0.5f, 1e-6f);
    EXPECT_EQ(g.evaluate(-1), ColorRgba(1, 0, 0, 1));
    EXPECT_EQ(g.evaluate(2), ColorRgba(0, 0, 1, 0));
}
