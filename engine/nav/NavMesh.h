// A built navigation mesh: the walkable polygons of a level and which of them
// connect. Move-only; an empty mesh (the default, or a failed build) answers
// every query with "nothing here".
#pragma once

#include "engine/core/Math.h"

#include <memory>

namespace sb {

class NavMesh {
public:
    NavMesh();
    ~NavMesh();
    NavMesh(NavMesh&&) noexcept;
    NavMesh& operator=(NavMesh&&) noexcept;
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    bool empty() const;
    int polygonCount() const;
    // Groups of polygons an agent can walk between; agents never cross from
    // one island to another.
    int islandCount() const;
    // Bounds of the walkable polygons (zero when empty).
    Vec3 boundsMin() const;
    Vec3 boundsMax() const;

    // The closest point on the mesh to `point` within the half box
    // `searchExtents` around it; false (and `onMesh` untouched) when none.
    bool nearestPoint(Vec3 point, Vec3 searchExtents, Vec3& onMesh) const;
    // Whether an agent could walk from the mesh point nearest `from` to the one
    // nearest `to` (false when either is off the mesh).
    bool connected(Vec3 from, Vec3 to, Vec3 searchExtents) const;
    // Follows the straight line over the mesh, seen from above, from the mesh
    // point nearest `from` towards `to`, as a walker would, up to the first
    // edge it cannot cross. True when nothing is in the way; `reached` is
    // where the line stopped (`to` itself when clear). False with `reached`
    // untouched when `from` is off the mesh or `to` is not a finite point.
    bool raycast(Vec3 from, Vec3 to, Vec3 searchExtents, Vec3& reached) const;

    // The back end's data, for the navigation classes only.
    struct Impl;
    Impl* impl() const { return impl_.get(); }
    explicit NavMesh(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace sb
