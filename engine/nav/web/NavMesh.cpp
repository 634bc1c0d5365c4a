/*
 * Answers nearest-point, connectivity and ray queries on a built mesh, using a handle into the
 * navigation module and an island number kept for each polygon. adopt() fills that state once,
 * nearestPoly() turns a world point into a polygon, and the public queries start from it. A
 * NavMesh without an Impl acts as an empty mesh, so its queries return false, zero or a default
 * vector.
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
    // With null the module returns only the polygon count, which must size the array before the
    // second call writes through its pointer.
    islands.assign(static_cast<size_t>(recast::describe(handle, nullptr, nullptr)), -1);
    float bounds[6] = {};
    islandCount = recast::describe(handle, islands.data(), bounds);
    boundsMin = {bounds[0], bounds[1], bounds[2]};
    boundsMax = {bounds[3], bounds[4], bounds[5]};
}

NavPolyRef NavMesh::Impl::nearestPoly(Vec3 point, Vec3 searchExtents, Vec3* onMesh, int* island) const {
    // This return leaves onMesh and island untouched, so callers preset them, as connected() does
    // with -1.
    if (!handle || !point.isFinite()) return 0;
    const float centre[3] = {point.x, point.y, point.z};
    const float extents[3] = {searchExtents.x, searchExtents.y, searchExtents.z};
    float nearest[3] = {point.x, point.y, point.z};
    int32_t index = -1;
    const NavPolyRef ref = recast::nearest(handle, centre, extents, nearest, &index);
    if (ref && onMesh) *onMesh = {nearest[0], nearest[1], nearest[2]};
    if (island) *island = ref && index >= 0 && size_t(index) < islands.size() ? islands[size_t(index)] : -1;
    return ref;
}

NavMesh::NavMesh() = default;
NavMesh::~NavMesh() = default;
NavMesh::NavMesh(NavMesh&&) noexcept = default;
NavMesh& NavMesh::operator=(NavMesh&&) noexcept = default;
NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

bool NavMesh::empty() const { return !impl_ || impl_->islands.empty(); }
int NavMesh::polygonCount() const { return impl_ ? static_cast<int>(impl_->islands.size()) : 0; }
int NavMesh::islandCount() const { return impl_ ? impl_->islandCount : 0; }
Vec3 NavMesh::boundsMin() const { return impl_ ? impl_->boundsMin : Vec3{}; }
Vec3 NavMesh::boundsMax() const { return impl_ ? impl_->boundsMax : Vec3{}; }

bool NavMesh::nearestPoint(Vec3 point, Vec3 searchExtents, Vec3& onMesh) const {
    return impl_ && impl_->nearestPoly(point, searchExtents, &onMesh) != 0;
}

bool NavMesh::connected(Vec3 from, Vec3 to, Vec3 searchExtents) const {
    if (!impl_) return false;
    int a = -1, b = -1;
    impl_->nearestPoly(from, searchExtents, nullptr, &a);
    impl_->nearestPoly(to, searchExtents, nullptr, &b);
    // Two points off the mesh both keep -1 and would compare equal, hence the test on a.
    return a >= 0 && a == b;
}

bool NavMesh::raycast(Vec3 from, Vec3 to, Vec3 searchExtents, Vec3& reached) const {
    Vec3 start;
    const NavPolyRef ref = impl_ ? impl_->nearestPoly(from, searchExtents, &start) : 0;
    if (!ref || !to.isFinite()) return false;
    const float a[3] = {start.x, start.y, start.z};
    const float b[3] = {to.x, to.y, to.z};
    const float t = recast::raycast(impl_->handle, ref, a, b);
    if (t < 0) return false;
    // Detour gives the fraction of the line walked before an edge, or a huge
    // value when the line got through.
    const bool clear = t > 1.0f;
    // The lerp starts at the snapped point, not at from: start (0,0,0), to (8,0,0) and t 0.25 give
    // (2,0,0).
    reached = clear ? to : Vec3::lerp(start, to, t);
    return clear;
}

} // namespace sb
