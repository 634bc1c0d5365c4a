/*
 * Registers the capsule's fields and derives its shape numbers and boxes; the world box is built
 * from the rotated centre segment, not from the local box.
 */
#include "engine/physics/CapsuleShape.h"

#include <algorithm>
#include <cmath>

namespace sb {

SB_REGISTER(CapsuleShape, Collider3D) {
    t.field("radius", &CapsuleShape::radius, "local units")
        .field("height", &CapsuleShape::height, "full height, caps included; at least 2 × radius")
        .field("direction", &CapsuleShape::direction, "the long axis, in the object's space")
        .field("center", &CapsuleShape::center, "local offset of the centre");
}

Collider3D::ShapeParams CapsuleShape::shapeParams() const {
    return {radius, height, float(int(direction)), center.x, center.y, center.z, 0, 0};
}

void CapsuleShape::localBounds(Vec3& min, Vec3& max) const {
    float r = std::fabs(radius);
    Vec3 half{r, r, r};
    // A height under twice the radius counts as a sphere: radius 1, height 1 gives 1, not 0.5.
    half[int(direction)] = std::max(r, std::fabs(height) * 0.5f);
    min = center - half;
    max = center + half;
}

void CapsuleShape::bounds(Vec3& min, Vec3& max) const {
    // The segment between the cap centres, widened by the radius.
    int axis = int(direction);
    Vec3 s = transform().worldScale();
    float along = std::fabs(s[axis]);
    // The larger cross scale widens the radius, so the section stays round under uneven scale.
    float across = std::max(std::fabs(s[(axis + 1) % 3]), std::fabs(s[(axis + 2) % 3]));
    float r = std::fabs(radius) * across;
    // Radius 0.5 and height 2 at scale 1 leave 0.5.
    float halfSegment = std::max(0.0f, std::fabs(height) * along * 0.5f - r);
    Vec3 dir;
    dir[axis] = 1;
    Vec3 d = transform().rotation() * dir * halfSegment;
    Vec3 c = worldPoint(center);
    Vec3 extent{std::fabs(d.x) + r, std::fabs(d.y) + r, std::fabs(d.z) + r};
    min = c - extent;
    max = c + extent;
}

} // namespace sb
