/*
 * Simulates particles on the CPU, from birth on a shape to removal at the end of their life. Each
 * step of simulate() first ages and moves the live particles, then hands the elapsed part of the
 * emission cycle to emitSpan(), which turns bursts and rate into counts for emit(), and that calls
 * spawn() until the limit is reached. The cycle time, the fractional carry and the start-of-cycle
 * flag persist between steps, so emission does not depend on steps lining up with cycles. Stopping
 * ends emission only; ageing goes on.
 */
#include "engine/particles/ParticleEmitter.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace sb {

namespace {

// A cycle far shorter than a frame would otherwise loop without bound.
constexpr int kMaxCyclesPerStep = 64;

ColorRgba multiply(ColorRgba a, ColorRgba b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

} // namespace

SB_REGISTER(ParticleEmitter, Behaviour) {
    t.field("duration", &ParticleEmitter::duration, "seconds of one emission cycle (> 0)")
        .field("looping", &ParticleEmitter::looping, "start a new cycle when one ends")
        .field("playOnAwake", &ParticleEmitter::playOnAwake, "restart whenever enabled")
        .field("startLifetime", &ParticleEmitter::startLifetime, "seconds")
        .field("startSpeed", &ParticleEmitter::startSpeed, "units per second along the shape's direction")
        .field("startSize", &ParticleEmitter::startSize, "quad edge, world units")
        .field("startRotation", &ParticleEmitter::startRotation, "degrees about the view axis")
        .field("rotationSpeed", &ParticleEmitter::rotationSpeed, "degrees per second")
        .field("startColor", &ParticleEmitter::startColor, "white")
        .field("startColorChoices", &ParticleEmitter::startColorChoices,
               "when given, each particle takes one of these at random")
        .field("colorOverLifetime", &ParticleEmitter::colorOverLifetime,
               "multiplies the start colour over 0..1 of life; empty: none")
        .field("sizeOverLifetime", &ParticleEmitter::sizeOverLifetime,
               "multiplies the start size over 0..1 of life; empty: none")
        .field("gravityModifier", &ParticleEmitter::gravityModifier, "× engine.physics().gravity")
        .field("rateOverTime", &ParticleEmitter::rateOverTime, "particles per second while emitting")
        .field("bursts", &ParticleEmitter::bursts, "at times within each cycle")
        .field("shape", &ParticleEmitter::shape, "where particles are born: a point, a sphere or a cone around +Z")
        .field("shapeRadius", &ParticleEmitter::shapeRadius, "sphere radius; cone base radius")
        .field("shapeAngle", &ParticleEmitter::shapeAngle,
               "cone half-angle, degrees (0..90), around the object's forward (+Z)")
        .field("simulationSpace", &ParticleEmitter::simulationSpace, "local: particles move with the object")
        .field("maxParticles", &ParticleEmitter::maxParticles, "live particles at most")
        .field("seed", &ParticleEmitter::seed, "0: drawn from the engine's random numbers")
        .field("overInterface", &ParticleEmitter::overInterface,
               "drawn after the interface: a celebration over the result panels and their dimming")
        .op("Play", &ParticleEmitter::Play)
        .op("Stop", &ParticleEmitter::Stop)
        .op("Clear", &ParticleEmitter::Clear);
}

void ParticleEmitter::onCreate() {
    // Written as a negation so that NaN is replaced as well.
    if (!(duration > 0)) {
        fieldError("duration", "must be above 0; using 1");
        duration = 1;
    }
    if (maxParticles < 0) {
        fieldError("maxParticles", "cannot be negative; using 0");
        maxParticles = 0;
    }
    if (rateOverTime < 0) {
        fieldError("rateOverTime", "cannot be negative; using 0");
        rateOverTime = 0;
    }
    if (shapeRadius < 0) {
        fieldError("shapeRadius", "cannot be negative; using 0");
        shapeRadius = 0;
    }
    if (shapeAngle < 0 || shapeAngle > 90) {
        fieldError("shapeAngle", "must be within 0..90 degrees");
        shapeAngle = clampf(shapeAngle, 0, 90);
    }
    if (startLifetime.min < 0) {
        fieldError("startLifetime", "cannot be negative");
        // Both ends are raised to zero, so -1..2 becomes 0..2 and -3..-1 becomes 0..0.
        startLifetime = FloatRange(std::max(0.0f, startLifetime.min), std::max(0.0f, startLifetime.max));
    }
    particles_.reserve(size_t(maxParticles));
}

void ParticleEmitter::onEnable() {
    if (!playOnAwake) return;
    clear();
    // play() returns at once while emitting, so the flag must be cleared first for the cycle to
    // restart.
    emitting_ = false;
    play();
}

void ParticleEmitter::onUpdate() { simulate(time().deltaTime); }

// Restarts the cycle and drops any fraction owed by the rate, but leaves the generator alone: a
// replay continues the random sequence instead of repeating it.
void ParticleEmitter::play() {
    if (emitting_) return;
    emitting_ = true;
    cycleTime_ = 0;
    rateCarry_ = 0;
    cycleStart_ = true;
}

void ParticleEmitter::stop() { emitting_ = false; }

void ParticleEmitter::clear() { particles_.clear(); }

void ParticleEmitter::emit(int count) {
    // The limit is tested before each particle, so a burst of 40 with 10 places left gives 10.
    for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) spawn();
}

Vec3 ParticleEmitter::worldPosition(const Particle& p) const {
    return simulationSpace == ParticleSpace::Local ? transform().transformPoint(p.position) : p.position;
}

// Gives a value from 0 up to but not including 1; 24 bits fit a float exactly, so nothing rounds
// up to 1.
float ParticleEmitter::random01() {
    // 24 high bits: the same numbers from every standard library, unlike its distributions.
    return float(rng_() >> 8) * (1.0f / 16777216.0f);
}

void ParticleEmitter::spawn() {
    if (!seeded_) {
        // Seeded at the first particle, so that a seed set in code after creation counts.
        Scene* sc = object().scene();
        // The engine's number is drawn even when a seed is set, so setting one does not shift the
        // engine's sequence for its other users. Without an engine the fallback is 1.
        uint32_t drawn = sc && sc->hasEngine() ? uint32_t(sc->engine().random().range(1, INT_MAX)) : 1u;
        rng_.seed(seed != 0 ? uint32_t(seed) : drawn);
        seeded_ = true;
    }
    Vec3 pos, dir;
    switch (shape) {
    case ParticleShape::Point:
    case ParticleShape::Sphere: {
        // A uniform height and a uniform angle spread directions evenly over the sphere, with no
        // crowding at the poles.
        const float z = 2 * random01() - 1;
        const float phi = 2 * kPi * random01();
        const float r = std::sqrt(std::max(0.0f, 1 - z * z));
        dir = {r * std::cos(phi), r * std::sin(phi), z};
        // The cube root fills the volume evenly: a draw of 0.125 gives half the radius, and that
        // inner ball holds an eighth of the volume.
        if (shape == ParticleShape::Sphere) pos = dir * (shapeRadius * std::cbrt(random01()));
        break;
    }
    case ParticleShape::Cone: {
        // A point on the base disc; the farther out, the more the direction leans, up to the angle.
        const float r = std::sqrt(random01());
        const float a = 2 * kPi * random01();
        const float dx = r * std::cos(a), dy = r * std::sin(a);
        // The tangent grows without bound towards 90 degrees, hence the clamp. At 30 degrees it is
        // about 0.577, so a rim particle leans 30 degrees and a central one goes straight along
        // +Z.
        const float spread = std::tan(clampf(shapeAngle, 0, 89.9f) * kDegToRad);
        pos = {dx * shapeRadius, dy * shapeRadius, 0};
        dir = Vec3{dx * spread, dy * spread, 1}.normalized();
        break;
    }
    }
    // World particles are placed once, at birth, and do not follow the object afterwards. The
    // direction is only rotated, so the object's scale leaves the speed alone.
    if (simulationSpace == ParticleSpace::World) {
        pos = transform().transformPoint(pos);
        dir = transform().rotation() * dir;
    }
    Particle p;
    p.position = pos;
    // The order of these draws is part of what a seed means; reordering them changes the particles
    // it produces.
    p.velocity = dir * startSpeed.at(random01());
    p.lifetime = std::max(0.0f, startLifetime.at(random01()));
    p.startSize = startSize.at(random01());
    p.rotation = startRotation.at(random01());
    p.rotationSpeed = rotationSpeed.at(random01());
    if (startColorChoices.empty()) {
        p.startColor = startColor;
    } else {
        size_t n = startColorChoices.size();
        // With three choices a draw of 0.5 gives 1.5, hence index 1; the min keeps the index
        // inside the list.
        p.startColor = startColorChoices[std::min(n - 1, size_t(random01() * float(n)))];
    }
    // Set here because a new particle can be drawn before its first ageing step.
    p.color = colorOverLifetime.empty() ? p.startColor : multiply(p.startColor, colorOverLifetime.evaluate(0));
    p.size = sizeOverLifetime.empty() ? p.startSize : p.startSize * sizeOverLifetime.evaluate(0);
    particles_.push_back(p);
}

// Covers the times after `from` up to and including `to`, so adjoining spans fire a burst once;
// `inclusive` adds `from` itself, for bursts at 0.
void ParticleEmitter::emitSpan(double from, double to, bool inclusive) {
    for (const ParticleBurst& b : bursts)
        if ((b.time > from || (inclusive && b.time == from)) && b.time <= to) emit(b.count);
    // At 10 per second, a step of 0.25 owes 2.5: two are emitted and 0.5 is carried, so the next
    // such step emits three.
    rateCarry_ += double(std::max(0.0f, rateOverTime)) * (to - from);
    const double whole = std::floor(rateCarry_);
    rateCarry_ -= whole;
    // Capped because converting a double beyond the int range is undefined.
    emit(int(std::min(whole, double(INT_MAX))));
}

void ParticleEmitter::simulate(float dt) {
    if (!(dt > 0)) return; // a paused game holds its particles
    // The limit may have been raised since creation.
    if (particles_.capacity() < size_t(std::max(0, maxParticles))) particles_.reserve(size_t(maxParticles));

    Scene* sc = object().scene();
    Vec3 g = (sc && sc->hasEngine() ? sc->engine().physics().gravity : PhysicsSettings{}.gravity) * gravityModifier;
    // Local velocities are in the object's space, so gravity is turned into it to keep pulling the
    // same way in the world.
    if (simulationSpace == ParticleSpace::Local) g = transform().inverseTransformDirection(g);
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap and the index stays put, so the moved one is still
            // aged in this step. Order is not kept.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        p.rotation += p.rotationSpeed * dt;
        // A lifetime of zero was removed above, so this does not divide by zero.
        const float life = p.age / p.lifetime;
        // Computed from the start colour, since multiplying the current one would compound at
        // every step.
        if (!colorOverLifetime.empty()) p.color = multiply(p.startColor, colorOverLifetime.evaluate(life));
        if (!sizeOverLifetime.empty()) p.size = p.startSize * sizeOverLifetime.evaluate(life);
        ++i;
    }

    if (!emitting_) return;
    const double cycle = duration > 0 ? duration : 1.0;
    double from = cycleTime_, to = from + dt;
    // One pass per cycle touched. With a cycle of 1, a time of 0.75 and a step of 0.5, it emits
    // for 0.75 to 1, then for 0 to 0.25 with bursts at 0 included.
    for (int n = 0; n < kMaxCyclesPerStep; ++n) {
        if (to < cycle) {
            emitSpan(from, to, cycleStart_);
            cycleStart_ = false;
            cycleTime_ = to;
            return;
        }
        emitSpan(from, cycle, cycleStart_);
        if (!looping) {
            emitting_ = false;
            cycleTime_ = cycle;
            return;
        }
        from = 0;
        to -= cycle;
        cycleStart_ = true;
        cycleTime_ = 0;
    }
    // Past the pass limit the remaining whole cycles are skipped without emitting; only the
    // position within the cycle is kept.
    cycleTime_ = std::fmod(to, cycle);
}

} // namespace sb
