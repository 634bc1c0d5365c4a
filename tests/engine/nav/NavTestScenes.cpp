/*
 * Builds the small scenes that navigation tests walk on, by adding flat quads and placed boxes to
 * a NavGeometry.
 */
#include "tests/engine/nav/NavTestScenes.h"

#include <vector>

namespace sb::navtest {

void addGround(NavGeometry& geometry, float halfX, float halfZ, float y, bool walkable) {
    const std::vector<Vec3> corners = {{-halfX, y, -halfZ}, {-halfX, y, halfZ}, {halfX, y, halfZ}, {halfX, y, -halfZ}};
    // Clockwise seen from above: faces up.
    const std::vector<uint32_t> indices = {0, 1, 2, 0, 2, 3};
    geometry.addTriangles(corners, indices, walkable);
}

Mat4 placedAt(Vec3 position) { return Mat4::trs(position, Quat::identity(), Vec3::one()); }

NavGeometry groundWithWall() {
    NavGeometry geometry;
    addGround(geometry, 10.0f, 10.0f);
    geometry.addBox(placedAt({0.0f, 1.0f, 0.0f}), {kWallHalfX, 1.0f, kWallHalfZ}, false);
    // With its centre and half height both at 1.5, the block spans y 0 to 3; x and z run from 7 to
    // 10, flush with the floor's edge.
    geometry.addBox(placedAt({kBlockTop.x, kBlockTop.y * 0.5f, kBlockTop.z}),
                    {kBlockHalf, kBlockTop.y * 0.5f, kBlockHalf}, true);
    return geometry;
}

} // namespace sb::navtest
