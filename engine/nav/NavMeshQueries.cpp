// What a NavMesh answers, the same over either back end: Detour's own on the
// desktop, the browser module's under emscripten. Each back end's Impl looks up
// the nearest polygon and walks a line; the rest is written here once.
#include "engine/nav/NavMesh.h"

#ifdef __EMSCRIPTEN__
#include "engine/nav/web/NavMeshImpl.h"
#else
#include "engine/nav/NavMeshImpl.h"
#endif

namespace sb {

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
    return a >= 0 && a == b;
}

bool NavMesh::raycast(Vec3 from, Vec3 to, Vec3 searchExtents, Vec3& reached) const {
    Vec3 start;
    const auto ref = impl_ ? impl_->nearestPoly(from, searchExtents, &start) : 0;
    if (!ref || !to.isFinite()) return false;
    const float t = impl_->raycast(ref, start, to);
    if (t < 0) return false;
    // Detour gives the fraction of the line walked before an edge, or a huge
    // value when the line got through.
    const bool clear = t > 1.0f;
    reached = clear ? to : Vec3::lerp(start, to, t);
    return clear;
}

} // namespace sb
