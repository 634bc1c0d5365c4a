// A keyed float curve: a value over 0..1 (a blend, a size over a particle's life)
// or over seconds (an animation channel). Between keys it interpolates linearly or
// smoothly (cubic Hermite through each key's tangents); outside the keys it holds
// the first or last value.
//
// Scene data, any of:
//   [[0, 0], [1, 1]]                            keys as [time, value]
//   [[0, 0, 0, 2], [1, 1, 0, 0]]                [time, value, inTangent, outTangent]
//   [{"time": 0, "value": 0, "tangent": 0}, {"time": 1, "value": 1,
//     "inTangent": 2, "outTangent": 0}]         key objects
//   {"interpolation": "linear", "keys": [...]}  either list, with the interpolation
//   0.5                                         a constant
// Keys without tangents get them from their neighbours (see CurveKey), so the
// two-key curve [[0, 0], [1, 1]] is a straight line in either interpolation.
#pragma once

#include "engine/core/Reflection.h"

#include <array>
#include <vector>

namespace sb {

struct CurveKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;     // slope (value per unit of time) arriving at the key
    float outTangent = 0;    // slope leaving the key
    bool autoTangent = true; // tangents derived from the neighbouring keys: the slope between
                             // them for an inner key, the slope of its one segment at an end
};

enum class CurveInterpolation { Linear, Smooth };

inline const std::array<const char*, 2>& enumNames(CurveInterpolation) {
    static const std::array<const char*, 2> names{"linear", "smooth"};
    return names;
}

class Curve {
public:
    Curve() = default;
    explicit Curve(std::vector<CurveKey> keys, CurveInterpolation mode = CurveInterpolation::Smooth);
    // Straight line from (t0, v0) to (t1, v1), held outside.
    static Curve line(float t0, float v0, float t1, float v1);
    static Curve constant(float value);

    // Inserts a key in time order (after existing keys at the same time, which makes a jump).
    void addKey(float time, float value);
    void addKey(CurveKey key);
    void clear();

    // The value at `t`: 0 for an empty curve; the first key's value before it (and for a
    // NaN), the last key's value after it. Allocates nothing.
    float evaluate(float t) const;

    const std::vector<CurveKey>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }
    // Time of the first / last key; 0 for an empty curve.
    float startTime() const { return keys_.empty() ? 0.0f : keys_.front().time; }
    float endTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }
    CurveInterpolation interpolation() const { return mode_; }
    void setInterpolation(CurveInterpolation mode) { mode_ = mode; }

private:
    void deriveTangents();

    std::vector<CurveKey> keys_;
    CurveInterpolation mode_ = CurveInterpolation::Smooth;
};

template <>
struct FieldCodec<Curve> {
    static constexpr const char* name = "curve";
    static void read(Curve& v, const nlohmann::json& j, LoadContext& c);
};

} // namespace sb
