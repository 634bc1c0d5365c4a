#include "engine/geometry/Extrude.h"

#include "engine/core/Log.h"
#include "engine/geometry/Triangulate.h"

#include <algorithm>
#include <map>
#include <utility>

namespace sb {

MeshData extrudePaths(const std::vector<Path2D>& paths, float zNear, float zFar) {
    MeshData mesh;
    if (!(zNear < zFar) || !isFinite(zNear) || !isFinite(zFar)) {
        Log::error("extrudePaths: depth range " + std::to_string(zNear) + ".." + std::to_string(zFar) +
                   " is empty; no mesh made");
        return mesh;
    }
    PolygonTriangulation tri = triangulatePathsIndexed(paths);
    if (!tri.error.empty()) {
        Log::error("extrudePaths: " + tri.error + "; no mesh made");
        return mesh;
    }
    Vec2 lo = tri.points[tri.indices[0]], hi = lo;
    for (uint32_t i : tri.indices) {
        lo = {std::min(lo.x, tri.points[i].x), std::min(lo.y, tri.points[i].y)};
        hi = {std::max(hi.x, tri.points[i].x), std::max(hi.y, tri.points[i].y)};
    }
    Vec2 span{hi.x - lo.x, hi.y - lo.y};
    auto capUv = [&](Vec2 p) {
        return Vec2{span.x > 0 ? (p.x - lo.x) / span.x : 0.0f, span.y > 0 ? (p.y - lo.y) / span.y : 0.0f};
    };
    std::vector<uint32_t> indices;
    auto vertex = [&](Vec3 p, Vec3 n, Vec2 uv) {
        mesh.positions.push_back(p);
        mesh.normals.push_back(n);
        mesh.uvs.push_back(uv);
        return uint32_t(mesh.positions.size() - 1);
    };

    // Caps: one vertex per used point and face. The triangulation is
    // counter-clockwise in XY, which faces +Z; the near cap is the mirror.
    for (int cap = 0; cap < 2; ++cap) {
        float z = cap == 0 ? zNear : zFar;
        Vec3 n{0, 0, cap == 0 ? -1.0f : 1.0f};
        std::vector<uint32_t> remap(tri.points.size(), UINT32_MAX);
        for (size_t t = 0; t < tri.indices.size(); t += 3) {
            uint32_t corner[3] = {tri.indices[t], tri.indices[t + 1], tri.indices[t + 2]};
            if (cap == 0) std::swap(corner[1], corner[2]);
            for (uint32_t src : corner) {
                if (remap[src] == UINT32_MAX)
                    remap[src] = vertex(Vec3{tri.points[src].x, tri.points[src].y, z}, n, capUv(tri.points[src]));
                indices.push_back(remap[src]);
            }
        }
    }

    // Walls stand on the triangulation's outline: the edges that only one
    // triangle uses. Because they come from the triangles themselves (crossings
    // already split), the walls meet the caps edge for edge.
    std::map<std::pair<uint32_t, uint32_t>, int> directed;
    for (size_t t = 0; t < tri.indices.size(); t += 3)
        for (int k = 0; k < 3; ++k) ++directed[{tri.indices[t + k], tri.indices[t + (k + 1) % 3]}];
    for (auto& [edge, count] : directed) {
        auto twin = directed.find({edge.second, edge.first});
        int open = count - (twin == directed.end() ? 0 : twin->second);
        Vec2 a = tri.points[edge.first], b = tri.points[edge.second];
        Vec2 d = (b - a).normalized();
        // The shape lies left of a counter-clockwise outline edge: outward is right.
        Vec3 n{d.y, -d.x, 0};
        for (int k = 0; k < open; ++k) {
            uint32_t a0 = vertex({a.x, a.y, zNear}, n, {0, 0}), b0 = vertex({b.x, b.y, zNear}, n, {1, 0});
            uint32_t b1 = vertex({b.x, b.y, zFar}, n, {1, 1}), a1 = vertex({a.x, a.y, zFar}, n, {0, 1});
            // cross(along the edge, +Z) is `n`, so a0 -> b0 -> b1 faces outward.
            indices.insert(indices.end(), {a0, b0, b1, a0, b1, a1});
        }
    }
    mesh.subMeshes.push_back(std::move(indices));
    return mesh;
}

} // namespace sb
