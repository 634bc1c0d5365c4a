// Detour's side of a NavMesh. Seen only by the sources of engine/nav.
#pragma once

#include "engine/nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <vector>

namespace sb {

// The polygon flag every walkable polygon carries; the default query filter
// passes any polygon with a flag set.
constexpr unsigned short kNavWalkFlag = 1;

struct NavMesh::Impl {
    Impl() = default;
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Takes ownership of the Detour tile data; false if Detour refuses it.
    bool init(unsigned char* data, int dataSize);
    // Looks up the polygon nearest `point`; 0 when none lies within the box.
    // `island` (when given) receives its island, or -1.
    dtPolyRef nearestPoly(Vec3 point, Vec3 searchExtents, Vec3* onMesh, int* island = nullptr) const;
    // Walks the line from `start` (on `from`) towards `to`: the fraction walked
    // before an edge, more than 1 when clear, or negative when the query fails.
    float raycast(dtPolyRef from, Vec3 start, Vec3 to) const;
    // Island index of a polygon, or -1 for a reference not on this mesh.
    int islandOf(dtPolyRef ref) const;

    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    std::vector<int> islands; // per polygon of the single tile
    int islandCount = 0;
    Vec3 boundsMin, boundsMax;

private:
    void findIslands();
};

} // namespace sb
