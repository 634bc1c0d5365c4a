/*
 * Checks one navigation source and hands its shape to the mesh build. Enabling, disabling or
 * giving a mesh only tells the NavSystem that something changed; the geometry is pulled later,
 * when the system calls addTo. usable and addTo both go by the verdict of problem, so they agree
 * on which sources are left out.
 */
#include "engine/nav/NavMeshSource.h"

#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavSystem.h"

#include <cmath>

namespace sb {

SB_REGISTER(NavMeshSource, Behaviour) {
    t.field("area", &NavMeshSource::area, "walked on, or gone around")
        .field("shape", &NavMeshSource::shape, "Box: a box of size around center; Mesh: the triangles given by setMesh")
        .field("size", &NavMeshSource::size, "Box: full extents, local units")
        .field("center", &NavMeshSource::center, "Box: local offset of the box's centre")
        .check([](const NavMeshSource& n) {
            // The navigation grid of a larger source would not fit in a phone's memory.
            constexpr float kMaxExtent = 10000;
            // The comparison is negated so that NaN fails it too; a plain > kMaxExtent would let
            // NaN through.
            for (float v : {n.size.x, n.size.y, n.size.z, n.center.x, n.center.y, n.center.z})
                if (!(std::fabs(v) <= kMaxExtent)) return "a navigation source reaches beyond 10,000 units";
            return "";
        });
}

void NavMeshSource::onEnable() {
    if (NavSystem* s = findNavSystem(*this)) s->sourceChanged();
}

void NavMeshSource::onDisable() {
    if (NavSystem* s = findNavSystem(*this)) s->sourceChanged();
}

void NavMeshSource::setMesh(const MeshData& mesh) {
    mesh_ = mesh;
    // A new mesh that is bad as well gets its own report; nothing else here clears the flag.
    reported_ = false;
    if (shape == NavSourceShape::Mesh && isEnabledAndVisible())
        if (NavSystem* s = findNavSystem(*this)) s->sourceChanged();
}

const char* NavMeshSource::problem(const char** field) const {
    if (shape == NavSourceShape::Box) {
        *field = "size";
        // Zero is accepted, so a flat box of size 4, 0, 4 passes.
        if (!size.isFinite() || size.x < 0 || size.y < 0 || size.z < 0 || !center.isFinite())
            return "must be finite and not negative; the source is left out";
        return nullptr;
    }
    *field = "shape";
    if (mesh_.positions.empty() || !mesh_.valid())
        return "is Mesh but no usable mesh was given; the source is left out";
    return nullptr;
}

bool NavMeshSource::usable() const {
    const char* field = nullptr;
    return problem(&field) == nullptr;
}

void NavMeshSource::addTo(NavGeometry& geometry) const {
    const char* field = nullptr;
    if (const char* why = problem(&field)) {
        if (!reported_) fieldError(field, why);
        reported_ = true;
        return;
    }
    const bool walkable = area == NavArea::Walkable;
    const Mat4& toWorld = transform().localToWorld();
    // A size of 4, 1, 4 is passed on as 2, 0.5, 2. center is applied before the object's
    // transform, so it turns and scales with the object.
    if (shape == NavSourceShape::Box)
        geometry.addBox(toWorld * Mat4::trs(center, Quat::identity(), Vec3::one()), size * 0.5f, walkable);
    else geometry.addMesh(mesh_, toWorld, walkable);
}

} // namespace sb
