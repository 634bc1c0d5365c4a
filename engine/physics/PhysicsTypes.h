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
enum class Push {
    Force,        // newtons, over the next physics step; mass matters
    Impulse,      // an instant change of momentum; mass matters
    Velocity,     // an instant change of velocity; mass is ignored
    Acceleration, // over the next physics step; mass is ignored
};
inline constexpr std::array<const char*, 4> kPushNames{"Force", "Impulse", "Velocity", "Acceleration"};
inline const std::array<const char*, 4>& enumNames(Push) { return kPushNames; }

// Whether a query sees trigger colliders.
enum class QueryTriggers { Collide, Ignore };

struct RaycastHit {
    Collider3D* collider = nullptr; // valid until the end of the frame (destroys are deferred)
    Vec3 point;                     // world space
    Vec3 normal;                    // surface normal at the point, world space
    float distance = 0;             // from the ray origin
};

} // namespace sb
