// A particle system simulated on the CPU in game time: emission by rate and by
// bursts over a cycle of `duration` seconds (repeated when `looping`), particles
// born on a point, sphere or cone shape, pulled by the world's gravity times
// `gravityModifier`, coloured and sized over their life. The renderer draws
// particles() as camera-facing quads, with the world or, for `overInterface`,
// after the interface (seen through the same camera, over every panel).
//
// Scene data: {"type": "ParticleEmitter", "fields": {"duration": 1, "looping": false,
//   "rateOverTime": 0, "bursts": [[0, 40]], "startLifetime": [0.8, 1.2],
//   "startSpeed": [4, 6], "startSize": 0.2, "startColor": [1, 0.8, 0.2],
//   "colorOverLifetime": [[0, [1, 1, 1, 1]], [1, [1, 1, 1, 0]]],
//   "sizeOverLifetime": [[0, 1], [1, 0.2]], "gravityModifier": 1,
//   "shape": "cone", "shapeAngle": 30, "simulationSpace": "world", "maxParticles": 200}}
//
// Random numbers come from the emitter's own generator, seeded when it first emits
// from `seed` or, when that is 0, from the engine's random numbers: the same engine
// seed and the same frames give the same particles. The particle store is sized to
// `maxParticles` up front, so a steady frame allocates nothing; emission past the
// limit is dropped.
#pragma once

#include "engine/anim/ColorGradient.h"
#include "engine/anim/Curve.h"
#include "engine/core/Behaviour.h"
#include "engine/particles/ParticleTypes.h"

#include <random>
#include <span>
#include <vector>

namespace sb {

class ParticleEmitter : public Behaviour {
public:
    float duration = 5;                       // seconds of one emission cycle (> 0)
    bool looping = true;                      // start a new cycle when one ends
    bool playOnAwake = true;                  // restart whenever enabled
    FloatRange startLifetime{5};              // seconds
    FloatRange startSpeed{5};                 // units per second along the shape's direction
    FloatRange startSize{1};                  // quad edge, world units
    FloatRange startRotation{0};              // degrees about the view axis
    FloatRange rotationSpeed{0};              // degrees per second
    ColorRgba startColor;                     // white
    std::vector<ColorRgba> startColorChoices; // when given, each particle takes one of these at random
    ColorGradient colorOverLifetime;          // multiplies the start colour over 0..1 of life; empty: none
    Curve sizeOverLifetime;                   // multiplies the start size over 0..1 of life; empty: none
    float gravityModifier = 0;                // × engine.physics().gravity
    float rateOverTime = 10;                  // particles per second while emitting
    std::vector<ParticleBurst> bursts;        // at times within each cycle
    ParticleShape shape = ParticleShape::Cone;
    float shapeRadius = 1; // sphere radius; cone base radius
    float shapeAngle = 25; // cone half-angle, degrees (0..90), around the object's forward (+Z)
    ParticleSpace simulationSpace = ParticleSpace::Local; // local: particles move with the object
    int maxParticles = 1000;                              // live particles at most
    int seed = 0;                                         // 0: drawn from the engine's random numbers
    bool overInterface = false; // drawn after the interface: a celebration over the result panels and their dimming

    // Creation: checks the fields (bad values are logged and clamped) and sizes the
    // particle store.
    void onCreate() override;
    DrawRole drawRole() const override { return DrawRole::Particles; }
    // Enable: with playOnAwake, clears and plays from the start.
    void onEnable() override;
    // Per-frame call: simulate(frame time).
    void onUpdate() override;

    // Starts emitting from the start of a cycle; does nothing while already emitting.
    void play();
    // Stops emitting; live particles finish their lives.
    void stop();
    // Removes every live particle (emission goes on if it was on).
    void clear();
    // Emits `count` particles now, playing or not.
    void emit(int count);
    // Emitting, or particles still alive: a non-looping emitter stays playing until
    // its last particle has died, a stopped one until its live particles have.
    bool isPlaying() const { return emitting_ || !particles_.empty(); }
    bool isEmitting() const { return emitting_; }
    // Seconds into the current cycle.
    float cycleTime() const { return float(cycleTime_); }

    // Advances by `dt` seconds of game time: ages, moves and kills particles, then
    // emits. The per-frame call does this; tools may call it directly.
    void simulate(float dt);

    // The live particles, in no particular order; valid until the next simulate,
    // emit or clear.
    std::span<const Particle> particles() const { return particles_; }
    int particleCount() const { return int(particles_.size()); }
    // Where a particle is in the world (for local simulation, through the object's transform).
    Vec3 worldPosition(const Particle& p) const;

    // Operations for event bindings in scene data.
    void Play() { play(); }
    void Stop() { stop(); }
    void Clear() { clear(); }

private:
    float random01();
    void spawn();
    void emitSpan(double from, double to, bool inclusive);

    std::vector<Particle> particles_;
    std::mt19937 rng_;
    double cycleTime_ = 0;
    double rateCarry_ = 0; // fractional particles owed by the rate
    bool emitting_ = false;
    bool cycleStart_ = true; // the next emission span includes its start (bursts at 0)
    bool seeded_ = false;
};

} // namespace sb
