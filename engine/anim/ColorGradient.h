// A colour over 0..1 (a particle's life, a trail's length): keys of time and
// colour, linear between keys, the first or last colour outside them. An empty
// gradient is white, so multiplying by it changes nothing.
//
// Scene data: [[0, [1, 1, 1, 1]], [1, [1, 0.5, 0, 0]]]
//          or [{"time": 0, "color": [1, 1, 1]}, {"time": 1, "color": [1, 1, 1, 0]}]
// (colours as [r, g, b] or [r, g, b, a] in 0..1).
#pragma once

#include "engine/core/Reflection.h"

#include <vector>

namespace sb {

struct GradientKey {
    float time = 0;
    ColorRgba color;
};

class ColorGradient {
public:
    ColorGradient() = default;
    explicit ColorGradient(std::vector<GradientKey> keys);
    // Two keys: `from` at 0 and `to` at 1.
    static ColorGradient between(ColorRgba from, ColorRgba to);

    // Inserts a key in time order.
    void addKey(float time, ColorRgba color);
    // Allocates nothing; NaN gives the first colour.
    ColorRgba evaluate(float t) const;

    const std::vector<GradientKey>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }

private:
    std::vector<GradientKey> keys_;
};

template <>
struct FieldCodec<ColorGradient> {
    static constexpr const char* name = "colour gradient";
    static void read(ColorGradient& v, const nlohmann::json& j, LoadContext& c);
};

} // namespace sb
