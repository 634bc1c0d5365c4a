#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace sb;

namespace {
void expectNear(Vec3 a, Vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
} // namespace

TEST(Math, EulerTurnsZThenXThenY) {
    // Z first: +X goes to +Y; then X by 90 turns +Y into +Z (left-handed); then Y by 90 turns +Z into +X.
    Quat q = Quat::fromEuler(90, 90, 90);
    expectNear(q * Vec3{1, 0, 0}, Vec3{1, 0, 0});
    expectNear(Quat::fromEuler(0, 90, 0) * Vec3::forward(), Vec3::right());
    expectNear(Quat::fromEuler(90, 0, 0) * Vec3::forward(), Vec3{0, -1, 0});
}

TEST(Math, EulerReadsBackInZeroTo360) {
    const Vec3 cases[] = {{10, 20, 30}, {-10, -20, -30}, {80, 350, 5}, {0, 180, 0}, {45, 0, 270}};
    for (Vec3 e : cases) {
        Vec3 back = Quat::fromEuler(e).euler();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // Same rotation, whatever the angles read.
        EXPECT_LT(Quat::angle(Quat::fromEuler(back), Quat::fromEuler(e)), 0.05f) << e.x << " " << e.y << " " << e.z;
    }
}

TEST(Math, DampedApproachFollowsTheRecipe) {
    // One step by hand: c = 0, t = 10, v = 0, T = 1, dt = 0.1.
    float omega = 2, x = 0.2f;
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float d = -10, k = (0 + omega * d) * 0.1f;
    float vExpected = (0 - omega * k) * e;
    float outExpected = 10 + (d + k) * e;
    float v = 0;
    float out = dampedApproach(0.0f, 10.0f, v, 1.0f, kUnlimited, 0.1f);
    EXPECT_NEAR(out, outExpected, 1e-5f);
    EXPECT_NEAR(v, vExpected, 1e-5f);
}

TEST(Math, DampedApproachNeverOvershoots) {
    float v = 50, c = 9.9f;
    float out = dampedApproach(c, 10.0f, v, 0.3f, kUnlimited, 0.1f);
    EXPECT_FLOAT_EQ(out, 10.0f);
    EXPECT_FLOAT_EQ(v, 0.0f);
}

TEST(Math, DampedApproachLimitsSpeed) {
    Vec3 v;
    Vec3 out = dampedApproach(Vec3{}, Vec3{100, 0, 0}, v, 1.0f, 1.0f, 0.02f);
    // The distance is clamped to maxSpeed * T = 1, so the step is far below the unlimited one.
    Vec3 v2;
    Vec3 free = dampedApproach(Vec3{}, Vec3{100, 0, 0}, v2, 1.0f, kUnlimited, 0.02f);
    EXPECT_LT(out.x, free.x / 50);
    EXPECT_GT(out.x, 0);
}

TEST(Math, DampedApproachAngleTakesTheShortWay) {
    float v = 0;
    float out = dampedApproachAngle(350, 10, v, 0.1f, kUnlimited, 0.02f);
    EXPECT_GT(out, 350); // towards 370, not back through 180
}

TEST(Random, IntegerRangesExcludeTheTopAndFloatRangesIncludeIt) {
    Random r(7);
    std::map<int, int> seen;
    for (int i = 0; i < 7000; ++i) seen[r.range(2, 9)]++;
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen.count(9), 0u);
    for (auto& [k, n] : seen) EXPECT_NEAR(n, 1000, 150) << k;
    EXPECT_EQ(r.range(5, 5), 5);
    for (int i = 0; i < 1000; ++i) {
        float f = r.range(1.0f, 2.0f);
        EXPECT_GE(f, 1.0f);
        EXPECT_LE(f, 2.0f);
    }
    Random a(3), b(3);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));
}

TEST(Math, VectorSlerpTurnsTheDirectionAndBlendsTheLength) {
    struct Case {
        Vec3 a, b;
        float t;
        Vec3 expected;
    };
    const float s = std::sqrt(0.5f);
    const Case cases[] = {
        {{2, 0, 0}, {0, 0, 4}, 0.5f, Vec3{s, 0, s} * 3}, // a quarter turn, half way: 45 degrees, length 3
        {{2, 0, 0}, {0, 0, 4}, 0, {2, 0, 0}},            // the ends
        {{2, 0, 0}, {0, 0, 4}, 1, {0, 0, 4}},            //
        {{2, 0, 0}, {0, 0, 4}, 7, {0, 0, 4}},            // t is clamped
        {{0, 0, 1}, {0, 0, 5}, 0.25f, {0, 0, 2}},        // one direction: a plain lerp of the length
        {{0, 0, 0}, {0, 2, 0}, 0.5f, {0, 1, 0}},         // from the origin: lerp
        {{1, 0, 0}, {-1, 0, 0}, 0.5f, {0, 0, 1}},        // opposite: a half turn about an axis at right angles
    };
    for (const Case& c : cases) {
        Vec3 r = Vec3::slerp(c.a, c.b, c.t);
        EXPECT_NEAR(r.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(r.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(r.z, c.expected.z, 1e-5f);
    }
    EXPECT_NEAR(Vec3::slerp({1, 0, 0}, {-1, 0, 0}, 0.3f).length(), 1, 1e-5f);
}

TEST(Transform, RotateAroundSwingsThePositionAndTurnsTheRotation) {
    SceneObject o("Arm");
    SceneTransform& t = o.transform();
    t.setPosition({3, 1, 0});
    // Left-handed: a quarter turn about +Y takes +X to -Z and the forward axis +Z to +X.
    t.rotateAround({2, 0, 0}, {0, 5, 0}, 90);
    expectNear(t.position(), {2, 1, -1});
    expectNear(t.forward(), {1, 0, 0});
    // A zero axis (or a non-finite angle) leaves the transform as it was, free of NaN.
    t.rotateAround({2, 0, 0}, Vec3::zero(), 90);
    t.rotateAround({2, 0, 0}, Vec3::up(), NAN);
    expectNear(t.position(), {2, 1, -1});
    expectNear(t.forward(), {1, 0, 0});
    EXPECT_FLOAT_EQ(t.localScale().x, 1);
}
