/*
 * Evaluates keyed curves and reads them from scene data. Keys stay sorted by time, and each change
 * to them through the constructor or addKey derives the automatic tangents again, so evaluate only
 * has to find a segment and interpolate. Reading goes from the curve to its key list to the single
 * key; each level reports errors and returns a flag, and the target is assigned only when the keys
 * came through whole.
 */
#include "engine/anim/Curve.h"

#include "engine/anim/AnimJson.h"

#include <algorithm>
#include <cmath>

namespace sb {

Curve::Curve(std::vector<CurveKey> keys, CurveInterpolation mode) : keys_(std::move(keys)), mode_(mode) {
    std::stable_sort(keys_.begin(), keys_.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
    deriveTangents();
}

// Both keys keep automatic tangents, which equal the slope of the single segment, so even the
// smooth cubic yields a straight line.
Curve Curve::line(float t0, float v0, float t1, float v1) {
    Curve c;
    c.addKey(t0, v0);
    c.addKey(t1, v1);
    return c;
}

Curve Curve::constant(float value) {
    Curve c;
    c.addKey(0, value);
    return c;
}

void Curve::addKey(float time, float value) {
    CurveKey k;
    k.time = time;
    k.value = value;
    addKey(k);
}

void Curve::addKey(CurveKey key) {
    auto at =
        std::upper_bound(keys_.begin(), keys_.end(), key.time, [](float t, const CurveKey& k) { return t < k.time; });
    keys_.insert(at, key);
    // A new key changes the slopes its neighbours are based on, so the tangents are derived again,
    // not just set for this key.
    deriveTangents();
}

void Curve::clear() { keys_.clear(); }

// Sets both tangents of automatic keys and leaves explicit ones alone. For keys (0, 0), (1, 1),
// (3, 2) the ends get 1 and 0.5, and the middle gets (2 - 0) / (3 - 0), about 0.67. A lone key
// gets 0. Needs sorted keys: the slope is 0 unless the second time is later, which also avoids
// dividing by zero for keys at the same time.
void Curve::deriveTangents() {
    const size_t n = keys_.size();
    auto slope = [this](size_t a, size_t b) {
        float dt = keys_[b].time - keys_[a].time;
        return dt > 0 ? (keys_[b].value - keys_[a].value) / dt : 0.0f;
    };
    for (size_t i = 0; i < n; ++i) {
        CurveKey& k = keys_[i];
        if (!k.autoTangent) continue;
        float m = 0;
        if (n >= 2) {
            if (i == 0) m = slope(0, 1);
            else if (i + 1 == n) m = slope(n - 2, n - 1);
            else m = slope(i - 1, i + 1);
        }
        k.inTangent = k.outTangent = m;
    }
}

float Curve::evaluate(float t) const {
    if (keys_.empty()) return 0;
    if (!(t > keys_.front().time)) return keys_.front().value; // also catches NaN
    if (t >= keys_.back().time) return keys_.back().value;
    // First key strictly after t; the one before it starts the segment, so dt > 0.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, const CurveKey& k) { return x < k.time; });
    const CurveKey& k1 = *next;
    const CurveKey& k0 = *(next - 1);
    const float dt = k1.time - k0.time;
    const float s = (t - k0.time) / dt;
    if (mode_ == CurveInterpolation::Linear) return k0.value + (k1.value - k0.value) * s;
    // Cubic Hermite weights: at s = 0 only h00 is 1, at s = 1 only h01 is, so the curve passes
    // through both keys. Tangents are slopes per unit of time while s runs over 0..1, hence the
    // factor dt. For keys (0, 0) and (2, 4) with slopes of 2, t = 1 gives s = 0.5 and 0 + 0.5 + 2
    // - 0.5 = 2.
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

namespace {

// Reads one key in list or object form. On false the key may be partly filled, so the caller must
// drop it.
bool readKey(CurveKey& k, const nlohmann::json& j, LoadContext& c) {
    if (j.is_array()) {
        if (j.size() != 2 && j.size() != 4) {
            c.error("a key is [time, value] or [time, value, inTangent, outTangent]");
            return false;
        }
        float f[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < j.size(); ++i)
            if (!readNumber(f[i], j[i], c)) return false;
        k.time = f[0];
        k.value = f[1];
        if (j.size() == 4) {
            k.inTangent = f[2];
            k.outTangent = f[3];
            k.autoTangent = false;
        }
        return true;
    }
    bool hasTime = false, hasValue = false, hasIn = false, hasOut = false, hasBoth = false, ok = true;
    // Records a bad number in `ok` instead of stopping, so the remaining members are still read
    // and can report their own errors.
    auto number = [&](bool& seen, float& out, const nlohmann::json& v) {
        seen = true;
        if (!readNumber(out, v, c)) ok = false;
    };
    readMembers(j, c, "a curve key", [&](std::string_view key, const nlohmann::json& v) {
        if (key == "time") number(hasTime, k.time, v);
        else if (key == "value") number(hasValue, k.value, v);
        else if (key == "inTangent") number(hasIn, k.inTangent, v);
        else if (key == "outTangent") number(hasOut, k.outTangent, v);
        else if (key == "tangent") {
            number(hasBoth, k.inTangent, v);
            k.outTangent = k.inTangent;
        } else return false;
        return true;
    });
    // Leaves before the checks below, so a key that already failed does not also draw a complaint
    // about missing members.
    if (!j.is_object() || !ok) return false;
    if (!hasTime || !hasValue) {
        c.error("a curve key needs \"time\" and \"value\"");
        return false;
    }
    if (hasBoth && (hasIn || hasOut)) {
        c.error("give \"tangent\" or \"inTangent\"/\"outTangent\", not both");
        return false;
    }
    if (hasIn != hasOut) {
        c.error("give both \"inTangent\" and \"outTangent\"");
        return false;
    }
    // The check above made hasIn and hasOut equal, so hasIn stands for both. Any explicit tangent
    // turns derivation off; otherwise deriveTangents would overwrite it.
    k.autoTangent = !(hasBoth || hasIn);
    return true;
}

// Goes on after a bad key so that one load reports them all. A false result means the list has
// gaps and must not become a curve.
bool readKeys(std::vector<CurveKey>& out, const nlohmann::json& j, LoadContext& c) {
    if (!j.is_array()) {
        c.error("expected a list of curve keys");
        return false;
    }
    bool ok = true;
    out.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        LoadContext::PathScope scope(c, std::to_string(i));
        CurveKey k;
        if (readKey(k, j[i], c)) out.push_back(k);
        else ok = false;
    }
    return ok;
}

} // namespace

// Null resets to an empty curve and a number makes a constant. A bare list is always smooth, since
// only the object form can name an interpolation. On failure `v` keeps its earlier value.
void FieldCodec<Curve>::read(Curve& v, const nlohmann::json& j, LoadContext& c) {
    if (j.is_null()) {
        v = Curve();
        return;
    }
    if (j.is_number()) {
        float value = 0;
        if (readNumber(value, j, c)) v = Curve::constant(value);
        return;
    }
    std::vector<CurveKey> keys;
    CurveInterpolation mode = CurveInterpolation::Smooth;
    bool ok = true;
    if (j.is_array()) {
        ok = readKeys(keys, j, c);
    } else if (j.is_object()) {
        bool hasKeys = false;
        readMembers(j, c, "a curve", [&](std::string_view key, const nlohmann::json& m) {
            if (key == "keys") {
                hasKeys = true;
                ok = readKeys(keys, m, c) && ok;
            } else if (key == "interpolation") {
                FieldCodec<CurveInterpolation>::read(mode, m, c);
            } else {
                return false;
            }
            return true;
        });
        if (!hasKeys) {
            c.error("a curve needs \"keys\"");
            ok = false;
        }
    } else {
        c.error("expected a curve: a list of keys, {\"keys\": [...]} or a number");
        return;
    }
    if (ok) v = Curve(std::move(keys), mode);
}

} // namespace sb
