/*
 * Clips are built by summing parts into a mono float buffer whose length is fixed up front.
 * silence allocates it, and addTone and addGlide then mix enveloped waves into whatever is already
 * there, so parts may overlap in any order. The finishing steps rewrite the whole buffer, or its
 * ends, in place, so they belong after the last part is added. writeWav is the only step that
 * leaves float: it clips to the 16-bit range, so levels above 1 are lost unless normalize has run
 * first.
 */
#include "tools/make_sounds/Synth.h"

#include "engine/core/Log.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace sb::sounds {

// Zero would map to zero for ever under these shifts, which is why the constructor replaces a zero
// seed.
std::uint32_t Rng::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

// Keeps the top 24 bits, which a float holds exactly, so the largest result is 16777215/16777216
// and never rounds up to 1.
float Rng::uniform() { return float(next() >> 8) * (1.0f / 16777216.0f); }

Svf::Out Svf::process(float in, float cutoff, float q) {
    // Keep the cutoff below Nyquist so tan() stays finite.
    const float fc = std::clamp(cutoff, 20.0f, 0.45f * float(kRate));
    // The tangent warps the cutoff so that the digital filter turns over at fc itself. The
    // coefficients are rebuilt on each call; only s1_ and s2_ carry over, so one Svf must serve
    // one continuous signal.
    const float g = float(std::tan(kPi * fc / kRate));
    const float k = 1.0f / std::max(q, 0.5f);
    const float a1 = 1.0f / (1.0f + g * (g + k));
    const float a2 = g * a1;
    const float a3 = g * a2;
    const float v3 = in - s2_;
    const float v1 = a1 * s1_ + a2 * v3;
    const float v2 = s2_ + a2 * s1_ + a3 * v3;
    s1_ = 2.0f * v1 - s1_;
    s2_ = 2.0f * v2 - s2_;
    return {v2, v1, in - k * v1 - v2};
}

float tailFade(int frame, int last) { return std::min(1.0f, float(last - frame) / (0.005f * kRate)); }

float decay(double t, double tau) { return t < 0 ? 0.0f : float(std::exp(-t / tau)); }

float attackDecay(double t, double attack, double tau) {
    if (t < 0) return 0.0f;
    if (t < attack) return float(t / attack);
    return decay(t - attack, tau);
}

Samples silence(double seconds) { return Samples(std::size_t(frameAt(seconds)), 0.0f); }

int frameAt(double seconds) { return int(std::lround(seconds * kRate)); }

void addTone(Samples& out, double start, double length, double freq, float amp, double attack, double tau,
             int harmonics, float rolloff) {
    const int first = frameAt(start);
    const int last = std::min(int(out.size()), frameAt(start + length));
    // A negative start cuts the head off rather than shifting the part, because t still counts
    // from first.
    for (int i = std::max(first, 0); i < last; ++i) {
        const double t = double(i - first) / kRate;
        float v = 0, weight = 1;
        for (int h = 1; h <= harmonics; ++h) {
            // Partials from 0.45 of the rate (9922.5 Hz) up would come close to folding back as
            // false pitches. A 3000 Hz tone therefore keeps three partials, as the fourth would be
            // at 12000 Hz.
            if (freq * h >= 0.45 * kRate) break;
            v += weight * float(std::sin(2.0 * kPi * freq * h * t));
            weight *= rolloff;
        }
        out[std::size_t(i)] += amp * attackDecay(t, attack, tau) * tailFade(i, last) * v;
    }
}

void addGlide(Samples& out, double start, double length, double f0, double f1, float amp, double attack, double tau) {
    const int first = frameAt(start);
    const int last = std::min(int(out.size()), frameAt(start + length));
    double phase = 0;
    for (int i = std::max(first, 0); i < last; ++i) {
        const double t = double(i - first) / kRate;
        const double f = f0 * std::pow(f1 / f0, t / length);
        // The phase is summed step by step because the frequency changes: sin(2 pi f t) with a
        // moving f would give the wrong pitch. Gliding from 400 to 100 Hz passes 200 Hz halfway.
        // Neither end may be zero.
        phase += 2.0 * kPi * f / kRate;
        out[std::size_t(i)] += amp * attackDecay(t, attack, tau) * tailFade(i, last) * float(std::sin(phase));
    }
}

void normalize(Samples& s, float peak) {
    float most = 0;
    for (float v : s) most = std::max(most, std::fabs(v));
    // A silent or empty clip stays as it is, which also avoids dividing by zero.
    if (most <= 0) return;
    const float gain = peak / most;
    for (float& v : s) v *= gain;
}

void fadeEdges(Samples& s, double seconds) {
    // Capped at half the clip so that the two fades never overlap.
    const int n = std::min(frameAt(seconds), int(s.size() / 2));
    for (int i = 0; i < n; ++i) {
        const float g = float(i) / float(n);
        s[std::size_t(i)] *= g;
        s[s.size() - 1 - std::size_t(i)] *= g;
    }
}

void makeLoopable(Samples& s, double seconds) {
    const int n = std::min(frameAt(seconds), int(s.size() / 2));
    const std::size_t tail = s.size() - std::size_t(n);
    // Equal-power crossfade of the tail into the head, then drop the tail: the
    // last kept sample leads straight into the first.
    for (int i = 0; i < n; ++i) {
        const double x = double(i) / n;
        const float in = float(std::sin(0.5 * kPi * x));
        const float out = float(std::cos(0.5 * kPi * x));
        s[std::size_t(i)] = s[std::size_t(i)] * in + s[tail + std::size_t(i)] * out;
    }
    // With 100 samples and n = 10, 90 remain: sample 0 now holds old sample 90, the natural
    // successor of sample 89.
    s.resize(tail);
}

bool writeWav(const std::string& path, const Samples& s) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        Log::error("make_sounds: cannot write '" + path + "': " + sf_strerror(nullptr));
        return false;
    }
    // Round to the nearest 16-bit step rather than truncate, and clip instead of wrap.
    std::vector<short> pcm(s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        pcm[i] = short(std::lround(std::clamp(s[i], -1.0f, 32767.0f / 32768.0f) * 32768.0f));
    const bool ok = sf_write_short(file, pcm.data(), sf_count_t(pcm.size())) == sf_count_t(pcm.size());
    sf_close(file);
    if (!ok) Log::error("make_sounds: short write to '" + path + "'");
    return ok;
}

} // namespace sb::sounds
