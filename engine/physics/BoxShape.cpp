/*
 * Registers the box's scene fields and gives its size and centre out as shape numbers and as local
 * bounds.
 */
#include "engine/physics/BoxShape.h"

#include <cmath>

namespace sb {

SB_REGISTER(BoxShape, Collider3D) {
    t.field("size", &BoxShape::size, "full extents, local units")
        .field("center", &BoxShape::center, "local offset of the box's centre");
}

Collider3D::ShapeParams BoxShape::shapeParams() const {
    return {size.x, size.y, size.z, center.x, center.y, center.z, 0, 0};
}

void BoxShape::localBounds(Vec3& min, Vec3& max) const {
    // A negative size still yields min below max.
    Vec3 half{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f, std::fabs(size.z) * 0.5f};
    min = center - half;
    max = center + half;
}

} // namespace sb
