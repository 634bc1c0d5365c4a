// Small navigation scenes shared by the navigation tests.
#pragma once

#include "engine/core/Math.h"
#include "engine/nav/NavGeometry.h"

namespace sb::navtest {

// A level quad at height `y` covering |x| <= halfX, |z| <= halfZ, wound so
// that it faces up.
void addGround(NavGeometry& geometry, float halfX, float halfZ, float y = 0.0f, bool walkable = true);

Mat4 placedAt(Vec3 position);

// The standard test floor: 20 x 20 ground with a low solid wall across the
// middle (|x| < kWallHalfX, |z| < kWallHalfZ) and a tall walkable block in one
// corner whose top cannot be reached from the ground.
constexpr float kWallHalfX = 4.0f;
constexpr float kWallHalfZ = 1.0f;
constexpr Vec3 kBlockTop = {8.5f, 3.0f, 8.5f};
constexpr float kBlockHalf = 1.5f;
NavGeometry groundWithWall();

} // namespace sb::navtest
