#include "minigames/lights/LightsSolver.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace sb {

namespace {

// A row of bits of fixed length.
class Bits {
public:
    explicit Bits(size_t n = 0) : words_((n + 63) / 64, 0) {}
    bool get(size_t i) const { return (words_[i / 64] >> (i % 64)) & 1u; }
    void flip(size_t i) { words_[i / 64] ^= uint64_t(1) << (i % 64); }
    void set(size_t i, bool on) {
        if (get(i) != on) flip(i);
    }
    Bits& operator^=(const Bits& o) {
        for (size_t w = 0; w < words_.size(); ++w) words_[w] ^= o.words_[w];
        return *this;
    }
    int count() const {
        int n = 0;
        for (uint64_t w : words_) n += std::popcount(w);
        return n;
    }

private:
    std::vector<uint64_t> words_;
};

} // namespace

std::vector<bool> applyTaps(const LightsPuzzle& puzzle, const std::vector<int>& taps) {
    std::vector<bool> state;
    state.reserve(puzzle.bulbs.size());
    for (const auto& b : puzzle.bulbs) state.push_back(b.isOn);
    for (int t : taps) {
        if (t < 0 || t >= puzzle.switchCount) continue;
        for (size_t i = 0; i < puzzle.bulbs.size(); ++i)
            for (int s : puzzle.bulbs[i].switches)
                if (s == t) state[i] = !state[i];
    }
    return state;
}

LightsSolution solveLights(const LightsPuzzle& puzzle) {
    LightsSolution out;
    const size_t nS = size_t(puzzle.switchCount > 0 ? puzzle.switchCount : 0);
    const size_t nB = puzzle.bulbs.size();
    // Columns: the switches, then the right-hand side (the flips a bulb needs), then one
    // bit per bulb recording which original equations a row was combined from.
    const size_t rhs = nS;
    const size_t width = nS + 1 + nB;

    out.solvedAtStart = true;
    std::vector<Bits> rows;
    rows.reserve(nB);
    for (size_t b = 0; b < nB; ++b) {
        Bits r(width);
        for (int s : puzzle.bulbs[b].switches)
            if (s >= 0 && size_t(s) < nS) r.flip(size_t(s)); // a switch listed twice cancels out
        r.set(rhs, !puzzle.bulbs[b].isOn);
        r.set(nS + 1 + b, true);
        if (!puzzle.bulbs[b].isOn) out.solvedAtStart = false;
        // A dark bulb whose wiring cancels out (or is empty) stays dark whatever is tapped.
        bool flipped = false;
        for (size_t s = 0; s < nS && !flipped; ++s) flipped = r.get(s);
        if (!flipped && !puzzle.bulbs[b].isOn) out.neverLit.push_back(int(b));
        rows.push_back(std::move(r));
    }

    // Reduced row echelon form.
    std::vector<size_t> pivotCol;
    std::vector<bool> isPivot(nS, false);
    size_t rank = 0;
    for (size_t col = 0; col < nS && rank < nB; ++col) {
        size_t p = rank;
        while (p < nB && !rows[p].get(col)) ++p;
        if (p == nB) continue;
        std::swap(rows[p], rows[rank]);
        for (size_t r = 0; r < nB; ++r)
            if (r != rank && rows[r].get(col)) rows[r] ^= rows[rank];
        pivotCol.push_back(col);
        isPivot[col] = true;
        ++rank;
    }

    // Rows below the rank have no switch left; one that still needs a flip is a contradiction.
    for (size_t r = rank; r < nB; ++r) {
        if (!rows[r].get(rhs)) continue;
        for (size_t b = 0; b < nB; ++b)
            if (rows[r].get(nS + 1 + b)) out.conflict.push_back(int(b));
        out.solvable = false;
        return out;
    }
    out.solvable = true;

    // One solution with every free switch left untapped, and a basis of the taps that
    // change nothing (each free switch with the pivot switches it drags along).
    Bits best(nS);
    for (size_t i = 0; i < rank; ++i) best.set(pivotCol[i], rows[i].get(rhs));
    std::vector<Bits> nullBasis;
    for (size_t f = 0; f < nS; ++f) {
        if (isPivot[f]) continue;
        Bits v(nS);
        v.set(f, true);
        for (size_t i = 0; i < rank; ++i)
            if (rows[i].get(f)) v.set(pivotCol[i], true);
        nullBasis.push_back(std::move(v));
    }
    out.freeSwitches = int(nullBasis.size());

    if (out.freeSwitches <= kMaxSearchedFreeSwitches) {
        // Walk every solution in Gray-code order: each step adds one basis vector.
        Bits x = best;
        int bestCount = best.count();
        const uint64_t combos = uint64_t(1) << nullBasis.size();
        for (uint64_t g = 1; g < combos; ++g) {
            x ^= nullBasis[size_t(std::countr_zero(g))];
            int c = x.count();
            if (c < bestCount) {
                bestCount = c;
                best = x;
            }
        }
    } else {
        out.minimal = false;
    }
    for (size_t s = 0; s < nS; ++s)
        if (best.get(s)) out.taps.push_back(int(s));
    return out;
}

} // namespace sb
