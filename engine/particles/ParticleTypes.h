// Value types of a particle emitter's scene data, and the particle itself.
#pragma once

#include "engine/core/Reflection.h"

#include <array>
#include <cstdint>

namespace sb {

// A value drawn uniformly from min..max for each particle. Scene data: a number
// (min = max) or [min, max].
struct FloatRange {
    float min = 0;
    float max = 0;
    constexpr FloatRange() = default;
    constexpr FloatRange(float v) : min(v), max(v) {}
    constexpr FloatRange(float lo, float hi) : min(lo), max(hi) {}
    // `u` in 0..1.
    float at(float u) const { return min + (max - min) * u; }
};

// `count` particles at `time` seconds into each emission cycle. Scene data:
// {"time": 0, "count": 30} or [0, 30].
struct ParticleBurst {
    float time = 0;
    int count = 0;
};

enum class ParticleShape { Point, Sphere, Cone };
inline const std::array<const char*, 3>& enumNames(ParticleShape) {
    static const std::array<const char*, 3> names{"point", "sphere", "cone"};
    return names;
}

enum class ParticleSpace { Local, World };
inline const std::array<const char*, 2>& enumNames(ParticleSpace) {
    static const std::array<const char*, 2> names{"local", "world"};
    return names;
}

// One live particle, as the renderer draws it: a camera-facing quad of edge `size`
// centred on `position`, tinted `color`, turned `rotation` degrees about the view axis.
struct Particle {
    Vec3 position;      // in the emitter's simulation space (see ParticleEmitter::worldPosition)
    Vec3 velocity;      // units per second, same space
    ColorRgba color;    // start colour × colour over life, now
    float size = 1;     // start size × size over life, now
    float rotation = 0; // degrees
    float age = 0;      // seconds since emission
    float lifetime = 1; // seconds it lives
    ColorRgba startColor;
    float startSize = 1;
    float rotationSpeed = 0; // degrees per second
};

template <>
struct FieldCodec<FloatRange> {
    static constexpr const char* name = "number or [min, max]";
    static void read(FloatRange& v, const nlohmann::json& j, LoadContext& c);
};
template <>
struct FieldCodec<ParticleBurst> {
    static constexpr const char* name = "burst";
    static void read(ParticleBurst& v, const nlohmann::json& j, LoadContext& c);
};

} // namespace sb
