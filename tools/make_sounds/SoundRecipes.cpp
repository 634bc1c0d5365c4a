/*
 * Builds the game's sound effects from arithmetic alone, one function per sound. A recipe starts
 * from a silent buffer of fixed length, mixes in layers of filtered noise, gliding tones and
 * steady tones, and finishes by setting the peak level. One-off effects then get their edges
 * faded, while beds meant to repeat are made loopable before the level is set. Noise and random
 * choices come from a generator seeded inside the recipe, so a recipe does not depend on which
 * others ran before it. The table at the end pairs the functions with their file names.
 */
#include "tools/make_sounds/SoundRecipes.h"

#include <algorithm>
#include <cmath>

namespace sb::sounds {

namespace {

constexpr float kEffectPeak = 0.8f; // one-off effects
constexpr float kLoopPeak = 0.6f;   // beds that may loop for a long time

// A noise burst through a band-pass that sweeps exponentially from `f0` to `f1`.
void addSweptNoise(Samples& out, Rng& rng, double start, double length, double f0, double f1, float q, float amp,
                   double attack, double tau) {
    // The filter is local, so each burst starts with no ringing left from an earlier one.
    Svf filter;
    const int first = frameAt(start);
    // A burst that reaches past the buffer is cut at its end, and the tail fade is measured to
    // that cut.
    const int last = std::min(int(out.size()), frameAt(start + length));
    for (int i = std::max(first, 0); i < last; ++i) {
        const double t = double(i - first) / kRate;
        // Equal steps in time are equal ratios in pitch. From 4000 to 500 Hz, the halfway point is
        // 4000 * (1/8)^0.5, about 1414 Hz, not 2250. Both frequencies must be above zero; equal
        // ones hold the band still.
        const float fc = float(f0 * std::pow(f1 / f0, t / length));
        // Adds to what is there, so layers can overlap in the order they are called. Each sample
        // draws one noise value, so changing a burst's length also changes the random values of
        // everything after it in the recipe.
        out[std::size_t(i)] +=
            amp * attackDecay(t, attack, tau) * tailFade(i, last) * filter.process(rng.noise(), fc, q).band;
    }
}

// A small ringing hit: noise through a resonant band-pass, gone in a few ms.
void addHit(Samples& out, Rng& rng, double start, double freq, float q, float amp, double tau) {
    // The burst runs for eight times tau, so a tau of 0.012 gives 0.096 s, long enough for the
    // ringing to die away before the cut.
    addSweptNoise(out, rng, start, tau * 8, freq, freq, q, amp, 0.0005, tau);
}

Samples splash() {
    Rng rng(11);
    Samples s = silence(0.6);
    addSweptNoise(s, rng, 0.0, 0.6, 4000, 500, 0.8f, 1.0f, 0.005, 0.15);
    addSweptNoise(s, rng, 0.0, 0.25, 300, 200, 0.7f, 0.8f, 0.002, 0.08);
    // Six droplets at random moments over the splash, each rising by half its pitch, for example
    // from 1000 to 1500 Hz.
    for (int i = 0; i < 6; ++i) {
        const double f = rng.range(800, 2000);
        addGlide(s, rng.range(0.05f, 0.4f), 0.04, f, f * 1.5, 0.12f, 0.002, 0.012);
    }
    normalize(s, kEffectPeak);
    fadeEdges(s);
    return s;
}

Samples ripple() {
    Rng rng(12);
    Samples s = silence(0.85);
    // With no attack and a tau of 100 s, the water bed stays practically level over 0.85 s. A bed
    // that died away would jump in loudness at each repeat.
    addSweptNoise(s, rng, 0.0, 0.85, 500, 500, 0.6f, 0.06f, 0.0, 100.0);
    // The gaps are uneven (0.16, 0.12, 0.17 and 0.14 s before the random shift), so the drops do
    // not tick like a clock when looped.
    const double times[] = {0.03, 0.19, 0.31, 0.48, 0.62};
    for (double t : times) {
        const double f = rng.range(400, 900);
        addGlide(s, t + rng.range(0, 0.03f), 0.08, f, f * 1.6, 0.5f, 0.004, 0.03);
    }
    // No edge fade here: fading to silence at both ends would leave a gap at each repeat. The
    // level is set afterwards, so the peak is that of the finished loop.
    makeLoopable(s, 0.05);
    normalize(s, kLoopPeak);
    return s;
}

Samples dipOut() {
    Rng rng(13);
    Samples s = silence(0.35);
    // The slow attack of 0.15 s against a short tau makes the noise swell as its band climbs, then
    // drop quickly.
    addSweptNoise(s, rng, 0.0, 0.35, 500, 3000, 1.0f, 0.6f, 0.15, 0.06);
    addGlide(s, 0.02, 0.1, 300, 900, 0.7f, 0.003, 0.03);
    normalize(s, kEffectPeak);
    fadeEdges(s);
    return s;
}

Samples steam() {
    Rng rng(14);
    Samples s = silence(1.25);
    Svf high, band;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        const float n = rng.noise();
        // Both filters hear the same noise value, so the two bands make one hiss and not two
        // separate ones. Each filter keeps its own state and must be run once per sample.
        const float hiss = high.process(n, 3000, 0.7f).high * 0.5f + band.process(n, 6000, 0.7f).band;
        // A slow waver, three times a second, moves the gain between 0.7 and 1.0 so the hiss does
        // not sound frozen.
        s[i] = hiss * float(0.85 + 0.15 * std::sin(2 * kPi * 3 * t));
    }
    makeLoopable(s, 0.1);
    normalize(s, kLoopPeak);
    return s;
}

Samples steamPuff() {
    Rng rng(15);
    Samples s = silence(0.4);
    addSweptNoise(s, rng, 0.0, 0.4, 7000, 3500, 0.7f, 1.0f, 0.02, 0.1);
    normalize(s, kEffectPeak);
    fadeEdges(s);
    return s;
}

Samples canShake() {
    Rng rng(16);
    Samples s = silence(0.7);
    for (int shake = 0; shake < 4; ++shake) {
        for (int rattle = 0; rattle < 3; ++rattle) {
            // Four shakes 0.17 s apart, with three rattles 16 ms apart in each. The last rattle
            // starts by 0.546 s and its longer hit lasts 0.096 s, so everything ends inside the
            // 0.7 s buffer.
            const double t = shake * 0.17 + rattle * 0.016 + rng.range(0, 0.004f);
            // The rattles of a shake weaken from 1.0 to 0.75 to 0.5.
            const float amp = 1.0f - 0.25f * float(rattle);
            addHit(s, rng, t, 2300 * rng.range(0.95f, 1.05f), 8, amp, 0.012);
            // A second, higher ring, quieter and shorter than the first, gives the hit a metallic
            // body. Its pitch varies on its own, so no two hits need match.
            addHit(s, rng, t, 3700 * rng.range(0.95f, 1.05f), 8, amp * 0.6f, 0.008);
        }
    }
    normalize(s, kEffectPeak);
    fadeEdges(s);
    return s;
}

Samples canSpray() {
    Rng rng(17);
    Samples s = silence(1.05);
    Svf band, high;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        const float n = rng.noise();
        const float hiss = band.process(n, 5000, 0.9f).band + 0.3f * high.process(n, 8000, 0.7f).high;
        // The gain moves between 0.8 and 1.0 seven times a second, a faster and shallower waver
        // than the steam's.
        s[i] = hiss * float(0.9 + 0.1 * std::sin(2 * kPi * 7 * t));
    }
    makeLoopable(s, 0.08);
    normalize(s, kLoopPeak);
    return s;
}

Samples boom() {
    Rng rng(31);
    Samples s = silence(1.2);
    // A low drop that a phone speaker still carries through the crack and the rumble on top.
    addGlide(s, 0.0, 0.9, 110, 35, 1.0f, 0.002, 0.25);
    // The short crack marks the blow; the longer noise after it sinks from 900 to 120 Hz and
    // outlasts the drop.
    addSweptNoise(s, rng, 0.0, 0.12, 3000, 900, 0.6f, 1.0f, 0.0005, 0.03);
    addSweptNoise(s, rng, 0.0, 1.2, 900, 120, 0.7f, 0.9f, 0.004, 0.35);
    normalize(s, kEffectPeak);
    fadeEdges(s);
    return s;
}

Samples bombPick() {
    Rng rng(32);
    Samples s = silence(0.25);
    addGlide(s, 0.0, 0.12, 420, 760, 0.8f, 0.002, 0.05);
    addHit(s, rng, 0.0, 2200, 2.0f, 0.6f, 0.006);
    normalize(s, kEffectPeak);
    fadeEdges(s);
    return s;
}

Samples gem() {
    Rng rng(33);
    Samples s = silence(0.5);
    const double notes[] = {1318.5, 1760.0, 2637.0};
    // Equal start and end pitches make the glide a steady note. The notes enter 0.06 s apart and
    // overlap, the last ending at 0.42 s.
    for (int i = 0; i < 3; ++i) addGlide(s, 0.06 * i, 0.3, notes[i], notes[i], 0.5f, 0.002, 0.12);
    addHit(s, rng, 0.0, 5000, 3.0f, 0.3f, 0.004);
    normalize(s, kEffectPeak);
    fadeEdges(s);
    return s;
}

Samples stamp() {
    Rng rng(18);
    Samples s = silence(0.3);
    // The thump alone would vanish on a phone speaker; the slap and the click
    // carry the hit there.
    addGlide(s, 0.0, 0.28, 160, 55, 1.0f, 0.002, 0.07);
    addSweptNoise(s, rng, 0.0, 0.05, 2500, 1500, 0.7f, 0.8f, 0.0005, 0.01);
    addSweptNoise(s, rng, 0.0, 0.15, 1200, 1200, 1.5f, 1.2f, 0.001, 0.03);
    normalize(s, kEffectPeak);
    fadeEdges(s);
    return s;
}

Samples levelComplete() {
    Samples s = silence(1.3);
    const double notes[] = {523.25, 659.25, 783.99, 1046.50}; // C5 E5 G5 C6
    // The notes enter at 0, 0.12, 0.24 and 0.36 s and ring on under one another.
    for (int i = 0; i < 4; ++i) addTone(s, i * 0.12, 0.6, notes[i], 0.5f, 0.005, 0.3, 3, 0.35f);
    const double chord[] = {1046.50, 1318.51, 1567.98}; // C6 E6 G6
    // The chord enters once all four notes have started, and its 0.8 s reach exactly to the end of
    // the 1.3 s buffer.
    for (double f : chord) addTone(s, 0.5, 0.8, f, 0.3f, 0.01, 0.45, 2, 0.3f);
    normalize(s, kEffectPeak);
    fadeEdges(s);
    return s;
}

Samples star() {
    Samples s = silence(0.5);
    addTone(s, 0.0, 0.5, 1567.98, 0.6f, 0.002, 0.18);         // G6
    // About 4328 Hz. Not being a whole multiple of the main note is what makes it sound like
    // struck metal.
    addTone(s, 0.0, 0.2, 1567.98 * 2.76, 0.15f, 0.001, 0.06); // bell overtone
    addTone(s, 0.04, 0.4, 2637.02, 0.25f, 0.002, 0.12);       // E7
    normalize(s, kEffectPeak);
    fadeEdges(s);
    return s;
}

Samples starBurst() {
    Rng rng(19);
    Samples s = silence(0.8);
    addGlide(s, 0.0, 0.06, 600, 200, 0.6f, 0.001, 0.02);
    addSweptNoise(s, rng, 0.0, 0.5, 7000, 9000, 0.7f, 0.25f, 0.01, 0.15);
    // Notes of a five-note scale sound well together in any mix, so random picks may overlap
    // freely.
    const double pentatonic[] = {1046.50, 1174.66, 1318.51, 1567.98, 1760.00, 2093.00};
    for (int i = 0; i < 10; ++i) {
        // The 6 is the length of the table above and has to change with it.
        const double f = pentatonic[rng.next() % 6];
        addTone(s, rng.range(0.02f, 0.45f), 0.3, f, 0.3f, 0.002, rng.range(0.08f, 0.15f), 2, 0.2f);
    }
    normalize(s, kEffectPeak);
    fadeEdges(s);
    return s;
}

Samples counterCash() {
    Samples s = silence(0.28);
    // The first note is cut at 0.07 s, exactly where the second begins. Its tau is longer than
    // that, so it is still strong when the pitch jumps.
    addTone(s, 0.0, 0.07, 987.77, 0.5f, 0.002, 0.2, 3, 0.3f);    // B5
    addTone(s, 0.07, 0.21, 1318.51, 0.5f, 0.002, 0.12, 3, 0.3f); // E6
    normalize(s, kEffectPeak);
    fadeEdges(s);
    return s;
}

Samples counterPercentage() {
    Samples s = silence(0.06);
    addTone(s, 0.0, 0.06, 1200, 0.5f, 0.002, 0.015, 2, 0.3f);
    normalize(s, kEffectPeak);
    fadeEdges(s, 0.002);
    return s;
}

Samples cheer() {
    Rng rng(20);
    Samples s = silence(1.6);
    // A crowd: voices shouting open vowels (a buzz plus breath through two
    // formants), rising a little in pitch, with claps on top.
    const double formants[][2] = {{800, 1200}, {500, 1800}, {550, 950}, {700, 1100}};
    for (int voice = 0; voice < 12; ++voice) {
        // Twelve voices over four vowel shapes give three voices to each shape.
        const double* f = formants[voice % 4];
        const double f0 = rng.range(180, 350);
        const double start = rng.range(0, 0.2f);
        const double vibrato = rng.range(4, 7);
        // Every voice has its own filters and phase, since sharing them would mix one voice's
        // ringing into the next.
        Svf f1, f2;
        double phase = 0;
        for (int i = frameAt(start); i < int(s.size()); ++i) {
            const double t = double(i) / kRate - start;
            // The pitch changes all the time, so the phase is summed step by step; pitch times t
            // would give the wrong pitch. A voice at 200 Hz has risen to 230 Hz after one second,
            // give or take 2 % of vibrato.
            phase += (f0 * (1 + 0.15 * t) * (1 + 0.02 * std::sin(2 * kPi * vibrato * t))) / kRate;
            // The fractional part of the phase becomes a ramp from -1 to 1, once per cycle.
            const float saw = float(2 * (phase - std::floor(phase)) - 1);
            const float src = 0.6f * saw + 0.4f * rng.noise();
            // The shout rises over 0.15 s, holds almost level because tau is 100 s, and dies away
            // from one second on.
            const float env = (t < 1.0 ? attackDecay(t, 0.15, 100.0) : decay(t - 1.0, 0.25));
            s[std::size_t(i)] +=
                env * 0.1f * (f1.process(src, float(f[0]), 5).band + f2.process(src, float(f[1]), 5).band);
        }
    }
    for (int clap = 0; clap < 25; ++clap) addHit(s, rng, rng.range(0.2f, 1.4f), 1500, 1, 0.5f, 0.01);
    normalize(s, kEffectPeak);
    fadeEdges(s, 0.01);
    return s;
}

Samples confetti() {
    Rng rng(21);
    Samples s = silence(0.7);
    addSweptNoise(s, rng, 0.0, 0.05, 3000, 1500, 0.7f, 1.0f, 0.0005, 0.008);
    addGlide(s, 0.0, 0.06, 400, 120, 0.6f, 0.001, 0.02);
    for (int i = 0; i < 60; ++i) {
        // Paper flutters: dense at first, thinning out as it settles.
        const float u = rng.uniform();
        // Squaring u crowds the flutters towards the start: u = 0.5 gives 0.195 s, so about half
        // fall in the first quarter of the span. The latest starts at 0.66 s and still fits.
        const double t = 0.04 + 0.62 * u * u;
        // The same u sets the loudness, so late flutters are also the faintest, down to 0.3 of the
        // first.
        addHit(s, rng, t, rng.range(3000, 5500), 2, 0.35f * (1.0f - u * 0.7f), 0.003);
    }
    normalize(s, kEffectPeak);
    fadeEdges(s);
    return s;
}

Samples sold() {
    Rng rng(22);
    Samples s = silence(0.6);
    addHit(s, rng, 0.0, 3000, 3, 0.8f, 0.006);
    addHit(s, rng, 0.05, 2600, 3, 0.6f, 0.006);
    // The bell waits until both clicks of the drawer have started, the second of them at 0.05 s.
    addTone(s, 0.08, 0.52, 2093.00, 0.4f, 0.002, 0.25);         // C7
    addTone(s, 0.08, 0.52, 2637.02, 0.3f, 0.002, 0.25);         // E7
    addTone(s, 0.08, 0.2, 5400, 0.08f, 0.001, 0.05);            // metallic shimmer
    addTone(s, 0.08, 0.4, 1046.50, 0.3f, 0.002, 0.15, 2, 0.3f); // C6
    normalize(s, kEffectPeak);
    fadeEdges(s);
    return s;
}

Samples customer() {
    Samples s = silence(0.9);
    addTone(s, 0.0, 0.6, 659.25, 0.5f, 0.004, 0.35, 3, 0.3f);   // E5
    // The lower note enters while the first is still ringing, as a door chime does, and ends
    // exactly with the buffer.
    addTone(s, 0.32, 0.58, 523.25, 0.5f, 0.004, 0.45, 3, 0.3f); // C5
    normalize(s, kEffectPeak);
    fadeEdges(s);
    return s;
}

Samples crunch() {
    Rng rng(23);
    Samples s = silence(0.45);
    // A dull thud for the weight of the blow, then the crack and a scatter of
    // splinters as the piece gives way.
    addGlide(s, 0.0, 0.2, 140, 60, 0.9f, 0.001, 0.05);
    addSweptNoise(s, rng, 0.0, 0.08, 3500, 900, 1.2f, 1.0f, 0.0005, 0.02);
    for (int i = 0; i < 14; ++i) {
        const float u = rng.uniform();
        // As with the confetti, u * u bunches the splinters near the blow, and late ones are
        // weaker: 0.6 at u = 0, 0.24 at u = 1.
        addHit(s, rng, 0.01 + 0.3 * u * u, rng.range(1200, 4200), 3, 0.6f * (1.0f - 0.6f * u), 0.006);
    }
    normalize(s, kEffectPeak);
    fadeEdges(s);
    return s;
}

Samples poof() {
    Rng rng(24);
    Samples s = silence(0.5);
    // A soft breath of dust: low, airy noise swelling and sinking.
    addSweptNoise(s, rng, 0.0, 0.5, 1800, 400, 0.6f, 1.0f, 0.03, 0.12);
    addSweptNoise(s, rng, 0.0, 0.3, 5000, 3000, 0.7f, 0.25f, 0.01, 0.06);
    // A peak of 0.64 instead of 0.8 keeps the puff softer than the other effects.
    normalize(s, kEffectPeak * 0.8f);
    fadeEdges(s, 0.01);
    return s;
}

Samples bonk() {
    Rng rng(25);
    Samples s = silence(0.4);
    // A hollow knock with a little bounce in its pitch: someone knocked over.
    addGlide(s, 0.0, 0.25, 420, 180, 0.9f, 0.001, 0.06);
    addTone(s, 0.0, 0.2, 880, 0.25f, 0.001, 0.04, 2, 0.3f);
    addHit(s, rng, 0.0, 2000, 2, 0.5f, 0.004);
    normalize(s, kEffectPeak);
    fadeEdges(s);
    return s;
}

// A light switch: a short plastic tick and the snap of the rocker a moment later.
Samples switchClick() {
    // The generator belongs to this recipe alone, so sharing a seed with another one does no harm.
    Rng rng(31);
    Samples s = silence(0.12);
    addHit(s, rng, 0.0, 3200, 4.0f, 1.0f, 0.004);
    addHit(s, rng, 0.018, 1800, 3.0f, 0.8f, 0.006);
    addGlide(s, 0.0, 0.05, 900, 600, 0.3f, 0.0005, 0.01);
    normalize(s, kEffectPeak);
    fadeEdges(s);
    return s;
}

// A button under the finger: one short, bright tick, lighter than a switch,
// so it answers every touch without tiring the ear.
Samples buttonClick() {
    Rng rng(47);
    Samples s = silence(0.06);
    addHit(s, rng, 0.0, 4200, 5.0f, 0.7f, 0.003);
    addGlide(s, 0.0, 0.035, 1500, 1100, 0.35f, 0.0005, 0.008);
    // This lifts the tick to the same peak as the other effects, so its lightness comes from being
    // short and high, not from the amplitudes above.
    normalize(s, kEffectPeak);
    fadeEdges(s);
    return s;
}

// A bulb coming on: a soft rising chime, bright enough for a phone speaker.
Samples bulbOn() {
    Samples s = silence(0.45);
    // The glide climbs an octave and overlaps the chime, which enters at 0.03 s, so the rise leads
    // into the notes without a gap.
    addGlide(s, 0.0, 0.08, 700, 1400, 0.4f, 0.002, 0.03);
    addTone(s, 0.03, 0.4, 1396.91, 0.5f, 0.004, 0.12, 3, 0.3f); // F6
    addTone(s, 0.03, 0.4, 2093.00, 0.2f, 0.004, 0.09, 2, 0.3f); // C7
    normalize(s, kEffectPeak);
    fadeEdges(s);
    return s;
}

} // namespace

const std::vector<Recipe>& recipes() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The entries hold the functions without running them. A new recipe has to be listed
    // here to be found, under the file name the game's data uses.
    static const std::vector<Recipe> all = {
        {"splash.wav", splash},
        {"ripple.wav", ripple},
        {"dip_out.wav", dipOut},
        {"steam.wav", steam},
        {"steam_puff.wav", steamPuff},
        {"can_shake.wav", canShake},
        {"can_spray.wav", canSpray},
        {"stamp.wav", stamp},
        {"level_complete.wav", levelComplete},
        {"star.wav", star},
        {"star_burst.wav", starBurst},
        {"counter_cash.wav", counterCash},
        {"counter_percentage.wav", counterPercentage},
        {"cheer.wav", cheer},
        {"confetti.wav", confetti},
        {"sold.wav", sold},
        {"customer.wav", customer},
        {"boom.wav", boom},
        {"bomb_pick.wav", bombPick},
        {"gem.wav", gem},
        {"crunch.wav", crunch},
        {"poof.wav", poof},
        {"bonk.wav", bonk},
        {"switch_click.wav", switchClick},
        {"bulb_on.wav", bulbOn},
        {"button_click.wav", buttonClick},
    };
    return all;
}

} // namespace sb::sounds
