// A box collider, sized in the object's local space (its scale applies).
#pragma once

#include "engine/physics/Collider3D.h"

namespace sb {

class BoxShape : public Collider3D {
public:
    Vec3 size{1, 1, 1}; // full extents, local units
    Vec3 center;        // local offset of the box's centre

    Kind kind() const override { return Kind::Box; }
    ShapeParams shapeParams() const override;
    void localBounds(Vec3& min, Vec3& max) const override;
    Vec3 localCenter() const override { return center; }
};

} // namespace sb
