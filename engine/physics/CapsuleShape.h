// A capsule collider: a cylinder with half-sphere caps along one local axis.
#pragma once

#include "engine/physics/Collider3D.h"

namespace sb {

enum class CapsuleAxis { X, Y, Z };
inline constexpr std::array<const char*, 3> kCapsuleAxisNames{"X", "Y", "Z"};
inline const std::array<const char*, 3>& enumNames(CapsuleAxis) { return kCapsuleAxisNames; }

class CapsuleShape : public Collider3D {
public:
    float radius = 0.5f;                    // local units
    float height = 2;                       // full height, caps included; at least 2 × radius
    CapsuleAxis direction = CapsuleAxis::Y; // the long axis, in the object's space
    Vec3 center;                            // local offset of the centre

    Kind kind() const override { return Kind::Capsule; }
    ShapeParams shapeParams() const override;
    void localBounds(Vec3& min, Vec3& max) const override;
    Vec3 localCenter() const override { return center; }
    void bounds(Vec3& min, Vec3& max) const override;
};

} // namespace sb
