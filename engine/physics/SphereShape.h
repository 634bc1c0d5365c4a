// A sphere collider; the largest axis of the object's scale scales its radius.
#pragma once

#include "engine/physics/Collider3D.h"

namespace sb {

class SphereShape : public Collider3D {
public:
    float radius = 0.5f; // local units
    Vec3 center;         // local offset of the centre

    Kind kind() const override { return Kind::Sphere; }
    ShapeParams shapeParams() const override;
    void localBounds(Vec3& min, Vec3& max) const override;
    Vec3 localCenter() const override { return center; }
    void bounds(Vec3& min, Vec3& max) const override;
};

} // namespace sb
