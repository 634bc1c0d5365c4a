// A box collider, sized in the object's local space (its scale applies).
#pragma once

#include "engine/physics/Collider3D.h"

namespace sb {

class BoxShape : public Collider3D {
public:
    Vec3 size{1, 1, 1}; // full extents, local units
    Vec3 center;        // local offset of the box's centre

    // A new size at run time (writing `size` does the same): the next physics step,
    // query or pointer press sees it; a body made of this box keeps its pose and
    // velocity. A size that is not finite is refused at that point with one error
    // line, and the last good shape stays.
    void setSize(Vec3 s) { size = s; }

    Kind kind() const override { return Kind::Box; }
    ShapeParams shapeParams() const override;
    void localBounds(Vec3& min, Vec3& max) const override;
    Vec3 localCenter() const override { return center; }
};

} // namespace sb
