/*
 * Opens one finished Detour tile for queries and labels its polygons by which of them connect.
 * init() creates the mesh, then the query on top of it, sets the filter and finally fills the
 * island table and bounds. nearestPoly() turns a point into a polygon reference, which islandOf()
 * and raycast() then take. Before init() has succeeded, nearestPoly() finds nothing, but raycast()
 * uses the query unchecked.
 */
#include "engine/nav/NavMesh.h"

#include "engine/nav/NavMeshImpl.h"

#include <DetourAlloc.h>

#include <algorithm>

namespace sb {

namespace {
// Search nodes of the mesh's own query (nearest polygons and path lengths
// need none; only path searches would).
constexpr int kQueryNodes = 2048;
// Polygons a raycast may note on its way (only counted; the walk goes on past them).
constexpr int kRaycastPolys = 64;
} // namespace

NavMesh::Impl::~Impl() {
    // The query points into the mesh, so it goes first. Both calls accept the null that an init()
    // stopped halfway leaves behind.
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
}

bool NavMesh::Impl::init(unsigned char* data, int dataSize) {
    mesh = dtAllocNavMesh();
    // The flag makes the mesh free `data` with itself, so the buffer must come from dtAlloc and
    // the caller gives it up whatever init() returns.
    if (!mesh || dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data); // not adopted when the tile is refused
        return false;
    }
    query = dtAllocNavMeshQuery();
    if (!query || dtStatusFailed(query->init(mesh, kQueryNodes))) return false;
    filter.setIncludeFlags(kNavWalkFlag);
    filter.setExcludeFlags(0);
    findIslands();
    return true;
}

void NavMesh::Impl::findIslands() {
    const dtNavMesh& nav = *mesh;
    const dtMeshTile* tile = nav.getTile(0);
    islands.clear();
    islandCount = 0;
    if (!tile || !tile->header) return;
    const int polyCount = tile->header->polyCount;
    islands.assign(polyCount, -1);
    // The tile's own bounds are the input's; the polygons' are tighter.
    for (int v = 0; v < tile->header->vertCount; ++v) {
        const Vec3 p{tile->verts[v * 3], tile->verts[v * 3 + 1], tile->verts[v * 3 + 2]};
        for (int i = 0; i < 3; ++i) {
            // The first vertex seeds both bounds; starting from zero, x values of 4 and 9 would
            // wrongly give a minimum of 0.
            boundsMin[i] = v == 0 ? p[i] : std::min(boundsMin[i], p[i]);
            boundsMax[i] = v == 0 ? p[i] : std::max(boundsMax[i], p[i]);
        }
    }
    std::vector<int> open;
    // Each polygon still at -1 starts a new island and floods it through the links. With 0 and 1
    // linked and 2 alone, the labels become 0, 0, 1 and islandCount 2.
    for (int seed = 0; seed < polyCount; ++seed) {
        if (islands[seed] >= 0) continue;
        const int island = islandCount++;
        islands[seed] = island;
        open.assign(1, seed);
        while (!open.empty()) {
            const int p = open.back();
            open.pop_back();
            for (unsigned int l = tile->polys[p].firstLink; l != DT_NULL_LINK; l = tile->links[l].next) {
                const dtPolyRef ref = tile->links[l].ref;
                if (!ref) continue;
                const int n = static_cast<int>(nav.decodePolyIdPoly(ref));
                if (n < 0 || n >= polyCount || islands[n] >= 0) continue;
                // Labelled when pushed, not when popped, so no polygon enters the stack twice.
                islands[n] = island;
                open.push_back(n);
            }
        }
    }
}

dtPolyRef NavMesh::Impl::nearestPoly(Vec3 point, Vec3 searchExtents, Vec3* onMesh, int* island) const {
    if (island) *island = -1;
    if (!query || !point.isFinite()) return 0;
    const float centre[3] = {point.x, point.y, point.z};
    const float extents[3] = {searchExtents.x, searchExtents.y, searchExtents.z};
    float nearest[3] = {point.x, point.y, point.z};
    dtPolyRef ref = 0;
    if (dtStatusFailed(query->findNearestPoly(centre, extents, &filter, &ref, nearest))) return 0;
    // Detour also reports success when the box holds no polygon, leaving `ref` 0; `onMesh` must
    // then stay untouched.
    if (ref && onMesh) *onMesh = {nearest[0], nearest[1], nearest[2]};
    if (island) *island = islandOf(ref);
    return ref;
}

int NavMesh::Impl::islandOf(dtPolyRef ref) const {
    if (!mesh || !ref || !mesh->isValidPolyRef(ref)) return -1;
    const auto index = mesh->decodePolyIdPoly(ref);
    return index < islands.size() ? islands[index] : -1;
}

float NavMesh::Impl::raycast(dtPolyRef from, Vec3 start, Vec3 to) const {
    const float a[3] = {start.x, start.y, start.z};
    const float b[3] = {to.x, to.y, to.z};
    float t = 0, normal[3];
    dtPolyRef visited[kRaycastPolys];
    int count = 0;
    if (dtStatusFailed(query->raycast(from, a, b, &filter, &t, normal, visited, &count, kRaycastPolys))) return -1;
    // An edge at x = 4 on a line from x = 0 to 10 gives 0.4; a clear line gives Detour's huge "no
    // hit" value.
    return t;
}

} // namespace sb
