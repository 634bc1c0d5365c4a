/*
 * Describes a sphere to the collider code as shape parameters, local bounds and world bounds.
 */
#include "engine/physics/SphereShape.h"

#include <algorithm>
#include <cmath>

namespace sb {

SB_REGISTER(SphereShape, Collider3D) {
    t.field("radius", &SphereShape::radius, "local units")
        .field("center", &SphereShape::center, "local offset of the centre");
}

Collider3D::ShapeParams SphereShape::shapeParams() const { return {radius, center.x, center.y, center.z, 0, 0, 0, 0}; }

void SphereShape::localBounds(Vec3& min, Vec3& max) const {
    // The absolute value keeps min below max for a negative radius.
    float r = std::fabs(radius);
    min = center - Vec3{r, r, r};
    max = center + Vec3{r, r, r};
}

void SphereShape::bounds(Vec3& min, Vec3& max) const {
    // Rotation does not change a sphere's bounds; the largest scale axis sizes it.
    Vec3 s = transform().worldScale();
    // Mirrored axes count by size: radius 0.5 under scale (1, -3, 2) gives 1.5.
    float r = std::fabs(radius) * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    Vec3 c = worldPoint(center);
    min = c - Vec3{r, r, r};
    max = c + Vec3{r, r, r};
}

} // namespace sb
