/*
 * Drives an emitter through an engine in fixed frames and checks what it emits, how its particles
 * move, age and die, and when it counts as playing. The fixture starts from a silenced emitter, so
 * a test sets a few fields, calls play() or emit(), advances frames and reads the particles back.
 * play() runs the timed cycle of bursts and rate, while emit() adds particles directly, with no
 * cycle running. The last tests cover activation, pausing, seeding and the checks made on bad
 * settings.
 */
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/particles/ParticleEmitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace sb {
namespace {

class ParticleEmitterTest : public ::testing::Test {
protected:
    // The member initialisers have already added the emitter to an active object with its default
    // settings, hence the stop() at the end in addition to playOnAwake = false.
    void SetUp() override {
        Log::setEcho(false);
        // A quiet emitter: each test turns on what it looks at.
        ps->playOnAwake = false;
        ps->rateOverTime = 0;
        ps->looping = false;
        ps->startSpeed = 0;
        // Longer than the runs that rely on it, so their particle counts change through emission
        // alone and not through deaths.
        ps->startLifetime = 10;
        ps->stop();
    }

    // Whole frames of 0.1 s.
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.frame(0.1);
    }

    // The order matters: members are built from top to bottom, and the scene, object and emitter
    // each come from the one before. The log capture comes first and so is there while the engine
    // starts.
    LogCapture log;
    Engine e;
    Scene& s = e.startEmptyScene();
    SceneObject* obj = s.createObject("Fx");
    ParticleEmitter* ps = obj->addComponent<ParticleEmitter>();
};

TEST_F(ParticleEmitterTest, BurstsEmitTheirCountAtTheirTime) {
    ps->duration = 2;
    // 0.55 lies between the ends of the fifth and sixth frames, away from a frame edge where
    // rounding could decide. Thirty particles therefore stand until 0.5 s and 42 from 0.6 s. By
    // 2.6 s the single 2 s cycle is over, and the burst at 5 has not fired.
    ps->bursts = {{0, 30}, {0.55f, 12}, {5, 99}}; // the last lies past the cycle
    ps->play();
    frames(1);
    EXPECT_EQ(ps->particleCount(), 30);
    frames(4);
    EXPECT_EQ(ps->particleCount(), 30);
    frames(1);
    EXPECT_EQ(ps->particleCount(), 42);
    frames(20);
    EXPECT_EQ(ps->particleCount(), 42);
}

TEST_F(ParticleEmitterTest, RateOverTimeEmitsPerSecondAndCarriesFractions) {
    ps->duration = 10;
    ps->rateOverTime = 15; // 1.5 per frame of 0.1 s
    ps->play();
    // The first frame owes 1.5 particles, emits 1 and keeps 0.5; the second owes 2.0 and emits 2,
    // making 3. Dropping the fraction would give 20 after twenty frames instead of 30.
    frames(1);
    EXPECT_EQ(ps->particleCount(), 1);
    frames(1);
    EXPECT_EQ(ps->particleCount(), 3);
    frames(18);
    EXPECT_EQ(ps->particleCount(), 30);
}

TEST_F(ParticleEmitterTest, ANonLoopingEmitterPlaysUntilItsLastParticleHasDied) {
    ps->duration = 0.2f;
    ps->bursts = {{0, 5}};
    // Death falls between two frames, at neither a multiple of 0.1 nor near one, so summed
    // rounding cannot move it: alive at age 0.9, gone at 1.0.
    ps->startLifetime = 0.95f;
    EXPECT_FALSE(ps->isPlaying()) << "nothing played yet";
    ps->play();
    EXPECT_TRUE(ps->isPlaying());
    frames(3);
    EXPECT_FALSE(ps->isEmitting()) << "the cycle is over";
    EXPECT_TRUE(ps->isPlaying()) << "but its particles live";
    // Ten frames have run, but particles emitted during a frame start ageing with the next one,
    // which is why they are one frame younger than the run.
    frames(7); // the burst is 0.9 s old
    EXPECT_EQ(ps->particleCount(), 5);
    EXPECT_TRUE(ps->isPlaying());
    frames(1);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleEmitterTest, ALoopingEmitterRepeatsItsCycle) {
    ps->looping = true;
    ps->duration = 0.5f;
    ps->bursts = {{0, 3}};
    ps->play();
    frames(4);
    EXPECT_EQ(ps->particleCount(), 3);
    // Twelve frames make 1.2 s. Three bursts of 3 give 9, and the third cycle is 1.2 - 1.0 = 0.2 s
    // old.
    frames(8); // cycles start at 0.5 and 1.0
    EXPECT_EQ(ps->particleCount(), 9);
    EXPECT_TRUE(ps->isEmitting());
    EXPECT_NEAR(ps->cycleTime(), 0.2f, 1e-4f);
}

TEST_F(ParticleEmitterTest, StopEndsEmissionAndLiveParticlesFinish) {
    ps->looping = true;
    ps->rateOverTime = 20;
    ps->startLifetime = 0.5f;
    ps->play();
    frames(3);
    const int live = ps->particleCount();
    ASSERT_GT(live, 0);
    ps->stop();
    frames(1);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());
    // Fewer would be fine, as particles may die in this frame; a larger count would mean emission
    // went on.
    EXPECT_LE(ps->particleCount(), live) << "no new particles";
    // With the frame above, 0.6 s have passed since stop(), longer than the 0.5 s lifetime of the
    // youngest particle.
    frames(5);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());

    // Played again it starts a fresh cycle; clear removes the live ones at once.
    ps->play();
    frames(2);
    EXPECT_GT(ps->particleCount(), 0);
    // The counterpart of stop(): the particles go and emission stays on.
    ps->clear();
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isPlaying()) << "still emitting";
}

TEST_F(ParticleEmitterTest, PlayWhileEmittingDoesNotRestartTheCycle) {
    ps->duration = 1;
    ps->bursts = {{0, 4}};
    ps->play();
    frames(2);
    // A restart here would fire the burst at time 0 again and give 8 instead of 4.
    ps->play();
    frames(2);
    EXPECT_EQ(ps->particleCount(), 4);
    frames(10); // emission over; the particles still live
    // At 1.4 s the 1 s cycle has ended, though isPlaying() would still hold because of the live
    // particles. What play() goes by is emission, so a second burst joins the first four.
    ps->play();
    frames(1);
    EXPECT_EQ(ps->particleCount(), 8);
}

TEST_F(ParticleEmitterTest, GravityPullsParticlesDownInWorldAndLocalSpace) {
    for (ParticleSpace space : {ParticleSpace::World, ParticleSpace::Local}) {
        // Both passes share one emitter, so the particles of the first must go before the second
        // counts its own.
        ps->clear();
        ps->simulationSpace = space;
        ps->gravityModifier = 0.5f;
        ps->shape = ParticleShape::Point;
        obj->transform().setPosition({0, 10, 0});
        obj->transform().setEulerAngles({90, 0, 30}); // a turned emitter: gravity stays world-down
        // Emitted between frames, these particles take part in the next frame in full and are 0.5
        // s old after five.
        ps->emit(3);
        frames(5);
        ASSERT_EQ(ps->particleCount(), 3);
        for (const Particle& p : ps->particles()) {
            Vec3 w = ps->worldPosition(p);
            // Falling from rest for 0.5 s at 0.5 g, stepped once per frame.
            const float drop = 0.5f * 9.81f * 0.1f * 0.1f * (1 + 2 + 3 + 4 + 5);
            EXPECT_NEAR(w.y, 10 - drop, 1e-3f) << int(space);
            EXPECT_NEAR(w.x, 0, 1e-3f);
            EXPECT_NEAR(w.z, 0, 1e-3f);
        }
    }
}

TEST_F(ParticleEmitterTest, LocalParticlesFollowTheEmitterAndWorldOnesStayBehind) {
    ps->shape = ParticleShape::Point;
    for (ParticleSpace space : {ParticleSpace::World, ParticleSpace::Local}) {
        ps->clear();
        obj->transform().setPosition({0, 0, 0});
        ps->simulationSpace = space;
        ps->emit(1);
        // The object moves after the emission and the start speed is 0, so any shift of the
        // particle comes from the space it lives in.
        obj->transform().setPosition({4, 0, 0});
        frames(1);
        Vec3 w = ps->worldPosition(ps->particles()[0]);
        EXPECT_NEAR(w.x, space == ParticleSpace::Local ? 4.0f : 0.0f, 1e-5f);
    }
}

TEST_F(ParticleEmitterTest, ColourAndSizeFollowTheirCurvesOverLife) {
    ps->startLifetime = 2;
    ps->startColor = {0.5f, 1, 1, 1};
    ps->startSize = 4;
    ps->colorOverLifetime = ColorGradient::between({1, 1, 1, 1}, {1, 0, 0, 0});
    ps->sizeOverLifetime = Curve::line(0, 1, 1, 0);
    ps->emit(1);
    // The curves already apply at emission, before any frame: white at time 0 leaves the start
    // colour as it is.
    EXPECT_EQ(ps->particles()[0].color, ColorRgba(0.5f, 1, 1, 1));
    frames(10); // 1 s of 2: mid-life
    const Particle& p = ps->particles()[0];
    // Start value times curve value: the gradient's middle (1, 0.5, 0.5, 0.5) times (0.5, 1, 1, 1)
    // gives 0.5 in all four channels, and size is 4 * 0.5 = 2.
    EXPECT_NEAR(p.color.r, 0.5f, 1e-4f);
    EXPECT_NEAR(p.color.g, 0.5f, 1e-4f);
    EXPECT_NEAR(p.color.b, 0.5f, 1e-4f);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-4f);
    EXPECT_NEAR(p.size, 2.0f, 1e-4f);
}

TEST_F(ParticleEmitterTest, StartValuesAreDrawnWithinTheirRangesAndChoices) {
    ps->startLifetime = FloatRange(1, 2);
    ps->startSize = FloatRange(0.1f, 0.3f);
    ps->startRotation = FloatRange(0, 360);
    const ColorRgba red{1, 0, 0}, blue{0, 0, 1};
    ps->startColorChoices = {red, blue};
    ps->emit(200);
    int reds = 0;
    for (const Particle& p : ps->particles()) {
        EXPECT_GE(p.lifetime, 1.0f);
        EXPECT_LE(p.lifetime, 2.0f);
        EXPECT_GE(p.size, 0.1f);
        EXPECT_LE(p.size, 0.3f);
        // A particle gets one of the choices unchanged, not a blend of them.
        EXPECT_TRUE(p.color == red || p.color == blue);
        reds += p.color == red;
    }
    // About 100 reds are expected with a standard deviation near 7, so these limits catch a
    // lopsided choice without depending on the seed.
    EXPECT_GT(reds, 50);
    EXPECT_LT(reds, 150);
}

TEST_F(ParticleEmitterTest, ShapesPlaceAndAimTheirParticles) {
    ps->startSpeed = 2;
    // In world space, position and velocity can be compared with the object's placement directly.
    // No frame runs after emit(), so the positions are still those of the spawn.
    ps->simulationSpace = ParticleSpace::World;
    obj->transform().setPosition({1, 2, 3});
    obj->transform().setEulerAngles({0, 90, 0}); // forward is now +X

    ps->shape = ParticleShape::Cone;
    ps->shapeAngle = 30;
    ps->shapeRadius = 0.5f;
    ps->emit(100);
    for (const Particle& p : ps->particles()) {
        Vec3 local = p.position - Vec3{1, 2, 3};
        EXPECT_NEAR(local.x, 0, 1e-4f) << "on the base disc, across the forward axis";
        EXPECT_LE(local.length(), 0.5f + 1e-4f);
        EXPECT_NEAR(p.velocity.length(), 2, 1e-4f);
        // Rounding can push the dot product slightly past 1, where acos returns NaN; the clamp
        // prevents that.
        float angle = std::acos(std::clamp(Vec3::dot(p.velocity.normalized(), Vec3::right()), -1.0f, 1.0f)) * kRadToDeg;
        EXPECT_LE(angle, 30.01f);
    }

    ps->clear();
    ps->shape = ParticleShape::Sphere;
    ps->shapeRadius = 2;
    ps->emit(100);
    for (const Particle& p : ps->particles()) {
        Vec3 local = p.position - Vec3{1, 2, 3};
        EXPECT_LE(local.length(), 2 + 1e-4f);
        // Close to the centre the offset is too short to give a reliable direction.
        if (local.length() > 1e-3f) {
            EXPECT_GT(Vec3::dot(local, p.velocity), 0) << "outwards from the centre";
        }
    }
}

TEST_F(ParticleEmitterTest, MaxParticlesCapsEmission) {
    ps->maxParticles = 20;
    ps->duration = 1;
    ps->bursts = {{0, 50}};
    ps->play();
    frames(1);
    EXPECT_EQ(ps->particleCount(), 20);
    // The cap holds for direct emission as well as for bursts, and the surplus is dropped: 20 of
    // the 50 appear, then none of these 5.
    ps->emit(5);
    EXPECT_EQ(ps->particleCount(), 20);
}

TEST_F(ParticleEmitterTest, PlayOnAwakeStartsWhenTheObjectIsActivated) {
    SceneObject* holder = s.createObject("ConfettiHolder");
    // Switched off before the component is added, so the fields below are in place before it
    // wakes. playOnAwake keeps its default, which is what starts it.
    holder->setActive(false);
    auto* confetti = holder->addComponent<ParticleEmitter>();
    confetti->rateOverTime = 0;
    confetti->bursts = {{0, 7}};
    confetti->looping = false;
    frames(2);
    EXPECT_FALSE(confetti->isPlaying());
    holder->setActive(true);
    // Playing begins within setActive itself; the burst follows in the next frame.
    EXPECT_TRUE(confetti->isPlaying());
    frames(1);
    EXPECT_EQ(confetti->particleCount(), 7);
}

TEST_F(ParticleEmitterTest, APausedGameHoldsItsParticles) {
    ps->startSpeed = 1;
    ps->emit(1);
    frames(1);
    const Vec3 at = ps->particles()[0].position;
    // Frames still run, but with no time passing in them.
    e.time().timeScale = 0;
    frames(5);
    EXPECT_EQ(ps->particles()[0].position, at);
    EXPECT_EQ(ps->particles()[0].age, 0.1f);
}

// The same engine seed and the same frames give the same particles; another seed others.
TEST(ParticleEmitterSeed, SimulationIsDeterministic) {
    Log::setEcho(false);
    // Builds a fresh engine each time, so nothing carries over between runs, and returns the
    // particle positions after half a second of default emission.
    auto run = [](uint64_t engineSeed, int emitterSeed) {
        EngineConfig config;
        config.seed = engineSeed;
        Engine e(config);
        Scene& s = e.startEmptyScene();
        auto* ps = s.createObject("Fx")->addComponent<ParticleEmitter>();
        ps->seed = emitterSeed;
        ps->startSpeed = FloatRange(1, 3);
        ps->gravityModifier = 1;
        for (int i = 0; i < 30; ++i) e.frame(1.0 / 60);
        std::vector<Vec3> out;
        for (const Particle& p : ps->particles()) out.push_back(p.position);
        return out;
    };
    // Emitter seed 0 follows the engine's seed, so 7 and 8 differ. Seed 42 stands by itself and
    // gives the same under engine seeds 8 and 9.
    std::vector<Vec3> a = run(7, 0), b = run(7, 0), c = run(8, 0), d = run(8, 42), f = run(9, 42);
    // Two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(d, f) << "an emitter's own seed does not depend on the engine's";
}

TEST_F(ParticleEmitterTest, BadValuesAreReportedAndClampedOnCreation) {
    SceneObject* other = s.createObject("Bad");
    // The settings are checked on activation, so the object stays off until the bad values are in.
    other->setActive(false);
    auto* bad = other->addComponent<ParticleEmitter>();
    bad->duration = 0;
    bad->maxParticles = -3;
    bad->shapeAngle = 120;
    other->setActive(true);
    EXPECT_EQ(log.count(LogLevel::Error, "ParticleEmitter.duration"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "ParticleEmitter.maxParticles"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "ParticleEmitter.shapeAngle"), 1);
    // Each bad value is replaced and the component goes on: duration 0 becomes 1, a cap of -3
    // becomes 0 and an angle of 120 becomes 90. With a cap of 0 it runs without emitting.
    EXPECT_EQ(bad->duration, 1.0f);
    EXPECT_EQ(bad->maxParticles, 0);
    EXPECT_EQ(bad->shapeAngle, 90.0f);
    frames(3);
    EXPECT_EQ(bad->particleCount(), 0);
}

} // namespace
} // namespace sb
