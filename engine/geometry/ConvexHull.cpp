#include "engine/geometry/ConvexHull.h"

#include "engine/core/Log.h"

#include <LinearMath/btConvexHullComputer.h>

#include <climits>
#include <cmath>

namespace sb {

MeshData convexHull(const std::vector<Vec3>& points) {
    MeshData mesh;
    if (points.size() < 4) {
        Log::error("convexHull: " + std::to_string(points.size()) + " point(s) span no volume; no hull made");
        return mesh;
    }
    if (points.size() > size_t(INT_MAX / 2)) {
        Log::error("convexHull: too many points; no hull made");
        return mesh;
    }
    for (Vec3 p : points)
        if (!p.isFinite()) {
            Log::error("convexHull: a point is not finite; no hull made");
            return mesh;
        }

    btConvexHullComputer hull;
    static_assert(sizeof(Vec3) == 3 * sizeof(float));
    hull.compute(&points[0].x, int(sizeof(Vec3)), int(points.size()), 0, 0);

    // Bullet works on coordinates rounded to its own grid; its corners are put
    // back on the input points they came from, so the hull passes exactly
    // through the mesh's own corners.
    for (int i = 0; i < hull.vertices.size(); ++i) {
        int source = i < hull.original_vertex_index.size() ? hull.original_vertex_index[i] : -1;
        const btVector3& v = hull.vertices[i];
        mesh.positions.push_back(source >= 0 && size_t(source) < points.size()
                                     ? points[size_t(source)]
                                     : Vec3{float(v.x()), float(v.y()), float(v.z())});
    }
    std::vector<uint32_t> indices;
    for (int f = 0; f < hull.faces.size(); ++f) {
        const btConvexHullComputer::Edge* start = &hull.edges[hull.faces[f]];
        uint32_t first = uint32_t(start->getSourceVertex());
        const btConvexHullComputer::Edge* e = start->getNextEdgeOfFace();
        // Walk the face's edges from the second; each edge after it closes one fan triangle.
        while (e != start && e->getTargetVertex() != int(first)) {
            indices.insert(indices.end(), {first, uint32_t(e->getSourceVertex()), uint32_t(e->getTargetVertex())});
            e = e->getNextEdgeOfFace();
        }
    }
    mesh.subMeshes.push_back(std::move(indices));
    float volume = mesh.volume();
    if (volume < 0) {
        for (size_t i = 0; i < mesh.subMeshes[0].size(); i += 3)
            std::swap(mesh.subMeshes[0][i + 1], mesh.subMeshes[0][i + 2]);
        volume = -volume;
    }
    Vec3 lo, hi;
    mesh.bounds(lo, hi);
    float extent = (hi - lo).length();
    if (!(volume > 1e-9f * extent * extent * extent)) {
        Log::error("convexHull: the points lie on one plane; no hull made");
        return MeshData{};
    }
    return mesh;
}

} // namespace sb
