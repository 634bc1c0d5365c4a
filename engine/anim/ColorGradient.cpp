/*
 * Keeps gradient keys sorted by time so that a lookup takes one binary search, and reads gradients
 * from scene data. The sorting constructor and addKey both preserve that order, and evaluate
 * depends on it. The reader collects keys in a local list and replaces the target only at the end,
 * so a malformed key leaves the earlier gradient in place.
 */
#include "engine/anim/ColorGradient.h"

#include "engine/anim/AnimJson.h"

#include <algorithm>

namespace sb {

ColorGradient::ColorGradient(std::vector<GradientKey> keys) : keys_(std::move(keys)) {
    // Stable, so keys sharing a time stay in the order given; two such keys make a hard step from
    // the first colour to the second.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const GradientKey& a, const GradientKey& b) { return a.time < b.time; });
}

ColorGradient ColorGradient::between(ColorRgba from, ColorRgba to) { return ColorGradient({{0, from}, {1, to}}); }

void ColorGradient::addKey(float time, ColorRgba color) {
    auto at =
        std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const GradientKey& k) { return t < k.time; });
    keys_.insert(at, GradientKey{time, color});
}

ColorRgba ColorGradient::evaluate(float t) const {
    if (keys_.empty()) return {};
    // Written as a negation because comparisons with NaN are false, which sends NaN here instead
    // of into the search.
    if (!(t > keys_.front().time)) return keys_.front().color;
    if (t >= keys_.back().time) return keys_.back().color;
    auto next =
        std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, const GradientKey& k) { return x < k.time; });
    const GradientKey& k1 = *next;
    const GradientKey& k0 = *(next - 1);
    // The two guards above leave t strictly inside the keys, so `next` is neither the first key
    // nor the end, and the divisor is above zero. With keys at 0.2 and 0.6, t = 0.3 blends a
    // quarter of the way.
    return ColorRgba::lerp(k0.color, k1.color, (t - k0.time) / (k1.time - k0.time));
}

void FieldCodec<ColorGradient>::read(ColorGradient& v, const nlohmann::json& j, LoadContext& c) {
    if (j.is_null()) {
        v = ColorGradient();
        return;
    }
    if (!j.is_array()) {
        c.error("expected a colour gradient: a list of [time, colour] keys");
        return;
    }
    std::vector<GradientKey> keys;
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
        LoadContext::PathScope scope(c, std::to_string(i));
        const nlohmann::json& e = j[i];
        GradientKey k;
        bool hasTime = false, hasColor = false;
        if (e.is_array() && e.size() == 2) {
            hasTime = hasColor = true;
            // The read stands before `&& ok` so that it still runs, and reports its own errors,
            // after an earlier key has failed.
            ok = readNumber(k.time, e[0], c) && ok;
            LoadContext::PathScope colour(c, "1");
            FieldCodec<ColorRgba>::read(k.color, e[1], c);
        } else if (e.is_object()) {
            readMembers(e, c, "a gradient key", [&](std::string_view key, const nlohmann::json& m) {
                if (key == "time") {
                    hasTime = true;
                    ok = readNumber(k.time, m, c) && ok;
                } else if (key == "color") {
                    hasColor = true;
                    FieldCodec<ColorRgba>::read(k.color, m, c);
                } else {
                    return false;
                }
                return true;
            });
        }
        if (!hasTime || !hasColor) {
            c.error("a gradient key is [time, colour] or {\"time\": t, \"color\": colour}");
            ok = false;
            continue;
        }
        keys.push_back(k);
    }
    if (ok) v = ColorGradient(std::move(keys));
}

} // namespace sb
