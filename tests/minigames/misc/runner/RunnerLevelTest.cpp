// Runner: played from the start screen through the interface and the finger. The
// careful player below taps only when the hop it starts (or stretches, in the air)
// lands on a floor piece, moving platforms included, as a person who looks ahead
// would; the hasty one taps on a fixed beat without looking.
#include "tests/support/LevelFixture.h"
#include "tests/support/FrameWorkReport.h"

#include "behaviours/LevelCounter.h"
#include "behaviours/LevelOutcome.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/RigidBody3D.h"
#include "minigames/misc/runner/Gorp_Player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace sb;

namespace {

const Vec2 kTapPoint{540, 700};

struct RunnerLevel : sbtest::LevelFixture {
    struct Piece {
        SceneTransform* t;
        Vec3 half;
    };

    int snacksLeft() const {
        int n = 0;
        scene().forEachObject([&](SceneObject& o) { n += o.name == "Snack" && !o.isBeingDestroyed(); });
        return n;
    }

    void bootRunner(const std::string& name = "Runner") {
        boot(name);
        head = scene().findObjectOfType<Gorp_Player>();
        outcome = scene().findObjectOfType<LevelOutcome>();
        ASSERT_TRUE(head && head->rb && outcome);
        scene().forEachObject([&](SceneObject& o) {
            if (o.tag != "Floor") return;
            if (BoxShape* box = o.getComponent<BoxShape>())
                pieces.push_back({&o.transform(), Vec3::scale(box->size, o.transform().worldScale()) * 0.5f});
        });
        ASSERT_GT(pieces.size(), 4u);
        // Where a spinning bar sweeps or a walker paces, a careful player does not land.
        scene().forEachObject([&](SceneObject& o) {
            if (o.name == "Spinner") hazards.push_back({o.transform().position().z, 2.5f});
            if (o.name == "Walker") hazards.push_back({o.transform().position().z, 1.1f});
        });
    }

    void tapOnce() {
        record("pointer_down");
        fingerDown(kTapPoint);
        record("pointer_up");
        fingerUp();
    }
    // With SB_RUNNER_SCRIPT set, the run's input is written there as a script for
    // `snackbox --input` (pictures of the level in play).
    void record(const char* type) {
        const char* path = std::getenv("SB_RUNNER_SCRIPT");
        if (!path) return;
        if (!script) script = std::fopen(path, "w");
        if (!script) return;
        const long long frame = engine->time().frameCount + 1;
        if (std::string(type) == "click")
            std::fprintf(script,
                         "{\"frame\": %lld, \"type\": \"click\", \"target\": \"GameRoot/UI/Canvas/StartPanel\"}\n",
                         frame);
        else
            std::fprintf(script, "{\"frame\": %lld, \"type\": \"%s\", \"x\": %g, \"y\": %g}\n", frame, type,
                         kTapPoint.x, kTapPoint.y);
    }
    void TearDown() override {
        if (script) std::fclose(script);
        LevelFixture::TearDown();
    }

    // Where a head at `p` moving at `v` comes down to floor height, and after how long
    // (gravity only: the head's own drag is small over one hop).
    static void landing(Vec3 p, Vec3 v, float& z, float& t) {
        const float g = 9.81f, drop = p.y - 0.5f;
        t = (v.y + std::sqrt(std::max(0.0f, v.y * v.y + 2 * g * drop))) / g;
        z = p.z + v.z * t;
    }

    // Whether a floor piece is under (0, z) in `t` seconds; moving pieces are moved
    // on by the speed they have now.
    bool floorAt(float z, float t) const {
        for (const Hazard& h : hazards)
            if (std::fabs(z - h.z) < h.halfWidth) return false;
        for (const Piece& piece : pieces) {
            Vec3 c = piece.t->position();
            Vec3 moving = (c - lastPos(piece)) * 60.0f;
            c += moving * t;
            if (std::fabs(c.x) < piece.half.x - 0.4f && std::fabs(z - c.z) < piece.half.z - 0.3f) return true;
        }
        return false;
    }
    Vec3 lastPos(const Piece& piece) const {
        for (size_t i = 0; i < pieces.size(); ++i)
            if (pieces[i].t == piece.t && i < previous.size()) return previous[i];
        return piece.t->position();
    }

    // One frame of the careful player: tap when the hop it gives lands on a floor.
    void carefulFrame() {
        RigidBody3D& body = *head->rb;
        const Vec3 p = body.position(), v = body.velocity();
        const Vec3 tapped{0, head->jumpForce, v.z + head->forwardForce};
        float zTap, tTap, zStay, tStay;
        landing(p, tapped, zTap, tTap);
        landing(p, v, zStay, tStay);
        const bool onGround = head->grounded && std::fabs(v.y) < 0.5f;
        // On the ground the head rolls on: safe if the floor is still under it a moment later.
        const bool stayIsSafe = onGround ? floorAt(p.z + v.z * 0.25f, 0.25f) : floorAt(zStay, tStay);
        // Not so high that the hop reaches the thunderclouds.
        const float top = p.y + head->jumpForce * head->jumpForce / (2 * 9.81f);
        bool tapIsSafe = top < 5.2f && floorAt(zTap, tTap);
        if (onGround && !tapIsSafe) {
            // Or a hop stretched by a second tap somewhere along it.
            const float g = 9.81f;
            for (float t = 1.0f / 60; t < tTap && !tapIsSafe; t += 1.0f / 60) {
                const Vec3 at{0, p.y + tapped.y * t - 0.5f * g * t * t, p.z + tapped.z * t};
                if (at.y < 0.6f) break;
                float zTwice, tTwice;
                landing(at, {0, head->jumpForce, tapped.z + head->forwardForce}, zTwice, tTwice);
                tapIsSafe = floorAt(zTwice, t + tTwice);
            }
        }
        const bool slow = v.z < 3.2f;
        previous.clear();
        for (const Piece& piece : pieces) previous.push_back(piece.t->position());
        // About to roll off the floor's end, any hop is better than the drop; come to a
        // stop (a bar sweeping where every hop lands), hop on anyway.
        const bool stuck = onGround && !stayIsSafe ? true : onGround && v.z < 0.2f;
        if ((tapIsSafe && (!stayIsSafe || (onGround && slow))) || stuck) {
            tapOnce();
            ++taps;
        } else {
            frames(1);
        }
        if (std::getenv("SB_RUNNER_LOG") && world->engine().time().frameCount % 10 == 0)
            std::printf("f%d p(%.2f %.2f %.2f) v(%.2f %.2f %.2f) ground %d parts %zu\n",
                        int(world->engine().time().frameCount), p.x, p.y, p.z, v.x, v.y, v.z, int(head->grounded),
                        head->bodyParts.size());
    }

    // Plays until the level is decided (or `limit` seconds pass), watching the chain:
    // the widest gap between a part and its leader and the longest jump of a part in
    // one frame.
    void playCarefully(double limit) {
        std::vector<Vec3> was;
        for (int f = 0; f < int(limit * 60) && !outcome->decided; ++f) {
            carefulFrame();
            const auto& parts = head->bodyParts;
            // The parts hang under the head: a knock that shoves the head (a bar
            // sweeping into it) carries the chain along and is no jump of the chain.
            const Vec3 headMoved = was.empty() ? Vec3{} : parts[0]->position() - was[0];
            for (size_t i = 1; i < parts.size(); ++i) {
                const Vec3 at = parts[i]->position();
                widestGap = std::max(widestGap, Vec3::distance(at, parts[i - 1]->position()));
                if (i < was.size()) longestJump = std::max(longestJump, Vec3::distance(at - headMoved, was[i]));
            }
            was.clear();
            for (const auto& part : parts) was.push_back(part->position());
        }
    }
    float widestGap = 0, longestJump = 0;

    Gorp_Player* head = nullptr;
    LevelOutcome* outcome = nullptr;
    std::vector<Piece> pieces;
    struct Hazard {
        float z, halfWidth;
    };
    std::vector<Hazard> hazards;
    std::vector<Vec3> previous;
    int taps = 0;
    std::FILE* script = nullptr;
};

TEST_F(RunnerLevel, ACarefulPlayerEatsTheSnacksReachesTheFinishAndIsPaidForTheLength) {
    bootRunner();
    EXPECT_TRUE(visible("GameRoot/UI/Canvas/StartPanel"));
    record("click");
    startLevel();
    EXPECT_TRUE(visible("GameRoot/UI/Canvas/HUD"));
    const int moneyBefore = money();
    const int snacks = snacksLeft();
    const double start = engine->time().time;
    playCarefully(60);
    ASSERT_TRUE(outcome->decided);
    EXPECT_TRUE(outcome->won) << "head at z " << head->transform().position().z;
    const int length = int(head->bodyParts.size());
    EXPECT_GE(length, 6) << "the snacks along the way were eaten";
    EXPECT_EQ(snacksLeft(), snacks - (length - 3)) << "an eaten snack is gone";
    auto* counter = find("Length")->getComponent<LevelCounter>();
    EXPECT_EQ(counter->count, length) << "the length shown on the HUD is the chain's";
    // A snake, not a scatter of balls: each part stays close behind its leader and
    // glides (at the head's top speed of about 14 units/s, 0.25 units a frame; a part
    // left behind by a hop closes in by at most half its gap in a frame).
    EXPECT_LT(widestGap, 2.0f);
    EXPECT_LT(longestJump, 0.75f);
    EXPECT_GE(engine->time().time - start, 15) << "a run of the whole course";
    EXPECT_LE(engine->time().time - start, 60);
    // Every hop is heard and felt (the tap that dismissed the start screen was the
    // start screen's, not a hop).
    EXPECT_EQ(countSound("audio/poof.wav"), taps);
    EXPECT_EQ(countPreset("soft_impact"), taps);
    seconds(3);
    EXPECT_TRUE(levelCompleteShown());
    EXPECT_EQ(money(), moneyBefore + 50 + 25 * (length - 3)) << "paid for every part grown";
    EXPECT_GE(countPreset("light_impact"), length - 3) << "a buzz for every snack";
    EXPECT_GE(countSound("audio/star.wav"), length - 3);
    EXPECT_EQ(countPreset("success"), 1);
    EXPECT_EQ(countSound("audio/level_complete.wav"), 1);
    // "next" moves on to the next level (and its own game controller): read the balance first.
    const int balance = money();
    click("GameRoot/UI/Canvas/LevelCompleteStarsPanel/NextButton");
    frames(3);
    EXPECT_EQ(engine->prefs().getInt("currentMoney", 0), balance) << "next saves the award";
}

// A gap has a ditch at its bottom and the floors have kerbs, so a steady beat
// without looking ahead comes through; tapping faster than a hop lasts flies the
// head up into the thunderclouds, and the level is lost.
TEST_F(RunnerLevel, APlayerTappingFasterThanAHopLastsLoses) {
    struct Case {
        const char* scene;
        int beat; // frames between taps
    };
    for (Case c : {Case{"Runner", 12}, Case{"Runner", 50}, Case{"Runner2", 20}, Case{"Runner2", 55}}) {
        SCOPED_TRACE(std::string(c.scene) + ", beat " + std::to_string(c.beat));
        bootRunner(c.scene);
        startLevel();
        for (int f = 0; f < 60 * 30 && !outcome->decided; f += c.beat) {
            tapOnce();
            frames(c.beat - 2);
        }
        ASSERT_TRUE(outcome->decided);
        EXPECT_FALSE(outcome->won);
        EXPECT_GT(head->transform().position().y, 5.5f) << "flew into the clouds";
        seconds(2);
        EXPECT_TRUE(gameOverShown());
        EXPECT_FALSE(levelCompleteShown());
        EXPECT_EQ(countPreset("failure"), 1);
        EXPECT_EQ(countSound("audio/dip_out.wav"), 1);
        pieces.clear();
        hazards.clear();
        sbtest::reportFrameWork(*world); // each level played counts in the frame report
        world.reset();
        trace.clear();
    }
}

} // namespace

namespace {

// More than one rhythm wins: besides the careful player who looks ahead, a player
// tapping on a steady beat without looking reaches the finish for every beat of
// the table (frames between taps), within 15 to 60 seconds.
TEST_F(RunnerLevel, SteadyBeatsOfTheTableReachTheFinish) {
    const struct {
        const char* scene;
        int beat;
    } table[] = {{"Runner", 68},  {"Runner", 70},  {"Runner", 72},  {"Runner", 78},  {"Runner", 80},  {"Runner", 82},
                 {"Runner", 84},  {"Runner2", 70}, {"Runner2", 72}, {"Runner2", 74}, {"Runner2", 78}, {"Runner2", 80},
                 {"Runner2", 82}, {"Runner2", 84}, {"Runner2", 86}, {"Runner2", 92}};
    for (const auto& [scene, beat] : table) {
        SCOPED_TRACE(std::string(scene) + ", beat " + std::to_string(beat));
        bootRunner(scene);
        startLevel();
        const double start = engine->time().time;
        for (int f = 0; f < 60 * 70 && !outcome->decided; f += beat) {
            tapOnce();
            frames(beat - 2);
        }
        EXPECT_TRUE(outcome->won) << "head at z " << head->transform().position().z;
        EXPECT_GE(engine->time().time - start, 15);
        EXPECT_LE(engine->time().time - start, 60);
        pieces.clear();
        hazards.clear();
        sbtest::reportFrameWork(*world); // each level played counts in the frame report
        world.reset();
        trace.clear();
    }
}

} // namespace
