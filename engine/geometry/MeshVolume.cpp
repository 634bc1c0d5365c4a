/*
 * Sums signed tetrahedra and triangle areas in a single pass over the mesh, then picks the
 * centroid from whichever sum is usable. Each triangle spans a tetrahedron with the bounds'
 * centre, and on a closed mesh the parts outside the solid cancel by sign. Recentring takes that
 * centroid and shifts the positions by it.
 */
#include "engine/geometry/MeshVolume.h"

#include <cmath>

namespace sb {
namespace {

struct D3 {
    double x = 0, y = 0, z = 0;
};
D3 sub(Vec3 a, D3 r) { return {a.x - r.x, a.y - r.y, a.z - r.z}; }
D3 cross(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

} // namespace

VolumeProperties volumeProperties(const MeshData& mesh) {
    VolumeProperties out;
    if (mesh.positions.empty()) return out;
    Vec3 lo, hi;
    mesh.bounds(lo, hi);
    D3 r{(double(lo.x) + hi.x) * 0.5, (double(lo.y) + hi.y) * 0.5, (double(lo.z) + hi.z) * 0.5};

    double volume6 = 0, areaSum = 0;
    D3 weighted, areaWeighted; // relative to r
    for (auto& s : mesh.subMeshes)
        for (size_t i = 0; i + 2 < s.size(); i += 3) {
            D3 a = sub(mesh.positions[s[i]], r), b = sub(mesh.positions[s[i + 1]], r),
               c = sub(mesh.positions[s[i + 2]], r);
            // Tetrahedron (r, a, b, c): centroid (a + b + c) / 4 relative to r.
            double v6 = dot(a, cross(b, c));
            // The triple product is six times the tetrahedron's volume and flips sign with the
            // winding; the factor 6 stays in both sums and cancels in the centroid.
            volume6 += v6;
            weighted.x += v6 * (a.x + b.x + c.x) / 4;
            weighted.y += v6 * (a.y + b.y + c.y) / 4;
            weighted.z += v6 * (a.z + b.z + c.z) / 4;
            D3 n = cross({b.x - a.x, b.y - a.y, b.z - a.z}, {c.x - a.x, c.y - a.y, c.z - a.z});
            // Twice the triangle's area: the factor 2 cancels when dividing by areaSum.
            double area = std::sqrt(dot(n, n));
            areaSum += area;
            areaWeighted.x += area * (a.x + b.x + c.x) / 3;
            areaWeighted.y += area * (a.y + b.y + c.y) / 3;
            areaWeighted.z += area * (a.z + b.z + c.z) / 3;
        }
    out.volume = float(volume6 / 6);
    double extent = double(hi.x - lo.x) + double(hi.y - lo.y) + double(hi.z - lo.z);
    D3 c;
    // The limit grows with the cube of the size, so scaling a mesh doesn't change the branch: a
    // unit cube has volume6 = 6 against 27e-12.
    if (std::fabs(volume6) > 1e-12 * extent * extent * extent) {
        c = {weighted.x / volume6, weighted.y / volume6, weighted.z / volume6};
    } else if (areaSum > 0) {
        c = {areaWeighted.x / areaSum, areaWeighted.y / areaSum, areaWeighted.z / areaSum};
    } else {
        for (Vec3 p : mesh.positions) {
            D3 d = sub(p, r);
            c = {c.x + d.x, c.y + d.y, c.z + d.z};
        }
        double n = double(mesh.positions.size());
        c = {c.x / n, c.y / n, c.z / n};
    }
    out.centroid = Vec3{float(r.x + c.x), float(r.y + c.y), float(r.z + c.z)};
    return out;
}

Vec3 recentreMesh(MeshData& mesh) {
    Vec3 c = volumeProperties(mesh).centroid;
    for (Vec3& p : mesh.positions) p -= c;
    return c;
}

} // namespace sb
