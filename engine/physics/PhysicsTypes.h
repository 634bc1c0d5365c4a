// Small value types shared by the physics components and queries.
#pragma once

#include "engine/core/Reflection.h"

#include <array>
#include <cstdint>
#include <vector>

namespace sb {

class Collider3D;

constexpr int kLayerCount = 32;
constexpr uint32_t kAllLayers = 0xffffffffu;
inline uint32_t layerBit(int layer) { return layer >= 0 && layer < kLayerCount ? 1u << layer : 0u; }

// How a force or torque acts on a body.
enum class ForceMode {
    Force,          // newtons, over the next physics step; mass matters
    Impulse,        // an instant change of momentum; mass matters
    VelocityChange, // an instant change of velocity; mass is ignored
    Acceleration,   // over the next physics step; mass is ignored
};
inline constexpr std::array<const char*, 4> kForceModeNames{"Force", "Impulse", "VelocityChange", "Acceleration"};
inline const std::array<const char*, 4>& enumNames(ForceMode) { return kForceModeNames; }

// Axes along or about which a body does not move; world axes.
struct BodyConstraints {
    enum Bit : uint32_t {
        FreezePositionX = 1u << 0,
        FreezePositionY = 1u << 1,
        FreezePositionZ = 1u << 2,
        FreezeRotationX = 1u << 3,
        FreezeRotationY = 1u << 4,
        FreezeRotationZ = 1u << 5,
        FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
        FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
        FreezeAll = FreezePosition | FreezeRotation,
    };
    uint32_t bits = 0;

    constexpr BodyConstraints() = default;
    constexpr BodyConstraints(uint32_t b) : bits(b & FreezeAll) {}
    bool has(uint32_t bit) const { return (bits & bit) == bit; }
    bool positionFrozen(int axis) const { return (bits >> axis) & 1u; }
    bool rotationFrozen(int axis) const { return (bits >> (3 + axis)) & 1u; }
    bool operator==(const BodyConstraints&) const = default;
};

// Scene data: a number (the bit mask) or a list of names, e.g.
// ["FreezePositionZ", "FreezeRotation"].
template <>
struct FieldCodec<BodyConstraints> {
    static constexpr const char* name = "constraints";
    static void read(BodyConstraints& v, const nlohmann::json& j, LoadContext& c);
};

// Whether a query sees trigger colliders.
enum class QueryTriggers { Collide, Ignore };

struct RaycastHit {
    Collider3D* collider = nullptr; // valid until the end of the frame (destroys are deferred)
    Vec3 point;                     // world space
    Vec3 normal;                    // surface normal at the point, world space
    float distance = 0;             // from the ray origin
};

} // namespace sb
