/*
 * Measures meshes for the geometry tests and builds their square paths. The mesh checks walk the
 * triangles of all submeshes together, so a surface split over several submeshes is still judged
 * as one. They read positions through the indices without a range check, so the indices must be
 * valid.
 */
#include "TestMeshes.h"

#include <cmath>
#include <map>
#include <tuple>

namespace sb::test {

std::string closedMeshProblem(const MeshData& mesh, float grid, bool allowPinches) {
    using Key = std::tuple<long long, long long, long long>;
    // Rounded integers make positions comparable as map keys; with a grid of 1e-6, x = 0.5 becomes
    // 500000. They are 64 bits wide because at that grid 32 would overflow a little past 2147
    // units.
    auto key = [&](Vec3 p) {
        return Key{std::llround(p.x / grid), std::llround(p.y / grid), std::llround(p.z / grid)};
    };
    std::map<std::pair<Key, Key>, int> directed;
    // Without triangles there are no edges to fault, so an empty mesh would pass as closed.
    if (mesh.triangleCount() == 0) return "no triangles";
    for (auto& s : mesh.subMeshes)
        for (size_t i = 0; i + 2 < s.size(); i += 3)
            for (int k = 0; k < 3; ++k)
                ++directed[{key(mesh.positions[s[i + k]]), key(mesh.positions[s[i + (k + 1) % 3]])}];
    for (auto& [edge, count] : directed) {
        auto twin = directed.find({edge.second, edge.first});
        // An edge with no twin counts as 0 backward and is reported as an open border.
        int back = twin == directed.end() ? 0 : twin->second;
        if (count != back || (!allowPinches && count != 1)) {
            auto [x, y, z] = edge.first;
            return "edge from (" + std::to_string(x * grid) + ", " + std::to_string(y * grid) + ", " +
                   std::to_string(z * grid) + ") used " + std::to_string(count) + " time(s) forward and " +
                   std::to_string(back) + " backward";
        }
    }
    return "";
}

double areaXY(const MeshData& mesh) {
    double area = 0;
    for (auto& s : mesh.subMeshes)
        for (size_t i = 0; i + 2 < s.size(); i += 3) {
            Vec3 a = mesh.positions[s[i]], b = mesh.positions[s[i + 1]], c = mesh.positions[s[i + 2]];
            // Taking each triangle unsigned keeps opposite windings from cancelling; triangles
            // that overlap count twice. The sums are in double to limit rounding.
            area +=
                std::fabs((double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y)) / 2;
        }
    return area;
}

int trianglesCovering(const MeshData& mesh, Vec2 p) {
    auto side = [](Vec2 a, Vec2 b, Vec2 q) { return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x); };
    int n = 0;
    for (auto& s : mesh.subMeshes)
        for (size_t i = 0; i + 2 < s.size(); i += 3) {
            Vec2 a{mesh.positions[s[i]].x, mesh.positions[s[i]].y};
            Vec2 b{mesh.positions[s[i + 1]].x, mesh.positions[s[i + 1]].y};
            Vec2 c{mesh.positions[s[i + 2]].x, mesh.positions[s[i + 2]].y};
            float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
            bool hasNeg = d1 < 0 || d2 < 0 || d3<0, hasPos = d1> 0 || d2 > 0 || d3 > 0;
            // The point is outside only if it lies left of one edge and right of another, so
            // either winding works. A point on an edge shared by two triangles counts for both.
            if (!(hasNeg && hasPos)) ++n;
        }
    return n;
}

Path2D square(Vec2 c, float h, bool clockwise) {
    Path2D p{{c.x - h, c.y - h}, {c.x + h, c.y - h}, {c.x + h, c.y + h}, {c.x - h, c.y + h}};
    if (clockwise) return Path2D(p.rbegin(), p.rend());
    return p;
}

} // namespace sb::test
