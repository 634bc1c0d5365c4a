/*
 * Holds the C++ end of a mesh that lives in the navigation module: adopt() takes a handle and
 * caches its islands and bounds, the lookups call the module through that handle, and the
 * destructor frees it.
 */
#include "engine/nav/NavMesh.h"

#include "engine/nav/web/NavMeshImpl.h"
#include "engine/nav/web/NavRecast.h"

namespace sb {

NavMesh::Impl::~Impl() {
    if (handle) recast::freeMesh(handle);
}

void NavMesh::Impl::adopt(int meshHandle) {
    handle = meshHandle;
    // The first call, without an array, only counts the polygons; the array must have that size
    // before the second call fills it.
    islands.assign(static_cast<size_t>(recast::describe(handle, nullptr, nullptr)), -1);
    float bounds[6] = {};
    islandCount = recast::describe(handle, islands.data(), bounds);
    boundsMin = {bounds[0], bounds[1], bounds[2]};
    boundsMax = {bounds[3], bounds[4], bounds[5]};
}

NavPolyRef NavMesh::Impl::nearestPoly(Vec3 point, Vec3 searchExtents, Vec3* onMesh, int* island) const {
    if (!handle || !point.isFinite()) return 0;
    const float centre[3] = {point.x, point.y, point.z};
    const float extents[3] = {searchExtents.x, searchExtents.y, searchExtents.z};
    float nearest[3] = {point.x, point.y, point.z};
    int32_t index = -1;
    const NavPolyRef ref = recast::nearest(handle, centre, extents, nearest, &index);
    if (ref && onMesh) *onMesh = {nearest[0], nearest[1], nearest[2]};
    // No polygon, or an index beyond the cached array, gives island -1.
    if (island) *island = ref && index >= 0 && size_t(index) < islands.size() ? islands[size_t(index)] : -1;
    return ref;
}

float NavMesh::Impl::raycast(NavPolyRef from, Vec3 start, Vec3 to) const {
    const float a[3] = {start.x, start.y, start.z};
    const float b[3] = {to.x, to.y, to.z};
    return recast::raycast(handle, from, a, b);
}

} // namespace sb
