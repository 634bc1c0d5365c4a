// The browser module's side of a NavMesh: a handle to its Detour mesh and
// query, and what the build found out about the polygons. Seen only by the
// sources of engine/nav/web.
#pragma once

#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMesh.h"

#include <cstdint>
#include <vector>

namespace sb {

struct NavMesh::Impl {
    Impl() = default;
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Takes the module's mesh `handle` and reads its polygons and islands.
    void adopt(int meshHandle);
    // Looks up the polygon nearest `point`; 0 when none lies within the box.
    // `island` (when given) receives its island.
    NavPolyRef nearestPoly(Vec3 point, Vec3 searchExtents, Vec3* onMesh, int* island = nullptr) const;
    // Walks the line from `start` (on `from`) towards `to`: the fraction walked
    // before an edge, more than 1 when clear, or negative when the query fails.
    float raycast(NavPolyRef from, Vec3 start, Vec3 to) const;

    int handle = 0;
    std::vector<int32_t> islands; // per polygon of the single tile
    int islandCount = 0;
    Vec3 boundsMin, boundsMax;
};

} // namespace sb
