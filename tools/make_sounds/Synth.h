// Small building blocks for the game's generated sounds: a seeded noise source, a
// state-variable filter, envelopes and tone partials. Everything is plain float
// arithmetic with fixed seeds, so the same build writes the same files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sb::sounds {

constexpr int kRate = 22050; // Hz; plenty for short effects on a phone speaker
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<float>;

// xorshift32: tiny, and unlike the standard distributions its sequence is fixed.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
    std::uint32_t next();
    // Uniform in [0, 1).
    float uniform();
    // Uniform in [-1, 1): white noise.
    float noise() { return uniform() * 2.0f - 1.0f; }
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }

private:
    std::uint32_t state_;
};

// Topology-preserving state-variable filter; the cutoff may change every sample
// (sweeps) without blowing up.
class Svf {
public:
    struct Out {
        float low, band, high;
    };
    // `cutoff` in Hz, `q` above 0.5 (higher rings longer).
    Out process(float in, float cutoff, float q);

private:
    float s1_ = 0, s2_ = 0;
};

// 1 at t = 0 falling to 1/e after `tau` seconds.
float decay(double t, double tau);
// Linear rise over `attack` seconds, then an exponential fall with `tau`.
float attackDecay(double t, double attack, double tau);
// 1, falling to 0 over the last 5 ms before frame `last`: parts end without a click.
float tailFade(int frame, int last);

Samples silence(double seconds);
int frameAt(double seconds);

// Adds a sine at `freq` Hz with `harmonics` partials (each weaker by `rolloff`)
// from `start` for `length` seconds, shaped by attackDecay(attack, tau).
void addTone(Samples& out, double start, double length, double freq, float amp, double attack, double tau,
             int harmonics = 1, float rolloff = 0.5f);
// Adds a sine whose frequency glides exponentially from `f0` to `f1`.
void addGlide(Samples& out, double start, double length, double f0, double f1, float amp, double attack, double tau);

// Scales so the loudest sample is `peak`.
void normalize(Samples& s, float peak);
// Short fades at both ends so no clip starts or stops with a click.
void fadeEdges(Samples& s, double seconds = 0.003);
// Makes the clip loop without a seam by crossfading its last `seconds` into its start.
void makeLoopable(Samples& s, double seconds);

// Writes 16-bit mono WAV. False, with an error line, on failure.
bool writeWav(const std::string& path, const Samples& s);

} // namespace sb::sounds
