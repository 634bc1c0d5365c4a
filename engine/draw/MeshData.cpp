/*
 * Derives counts, normals, bounds and volume from vertex positions and the index lists of the
 * submeshes, three indices per triangle. The geometry loops do not check index ranges, so the mesh
 * should pass valid() first.
 */
#include "engine/draw/MeshData.h"

#include <algorithm>

namespace sb {

size_t MeshData::triangleCount() const {
    size_t n = 0;
    for (auto& s : subMeshes) n += s.size() / 3;
    return n;
}

std::vector<uint32_t> MeshData::allIndices() const {
    std::vector<uint32_t> out;
    for (auto& s : subMeshes) out.insert(out.end(), s.begin(), s.end());
    return out;
}

void MeshData::recalculateNormals() {
    // Starts from zero because each triangle adds to its corners, across submeshes too. The cross
    // product's length is twice the triangle's area, so larger faces weigh more in a shared
    // normal.
    normals.assign(positions.size(), Vec3{});
    for (auto& s : subMeshes)
        for (size_t i = 0; i + 2 < s.size(); i += 3) {
            Vec3 a = positions[s[i]], b = positions[s[i + 1]], c = positions[s[i + 2]];
            // Left-handed: clockwise triangles seen from outside face outwards.
            Vec3 n = Vec3::cross(b - a, c - a);
            normals[s[i]] += n;
            normals[s[i + 1]] += n;
            normals[s[i + 2]] += n;
        }
    for (auto& n : normals) n = n.normalized();
}

void MeshData::bounds(Vec3& mn, Vec3& mx) const {
    if (positions.empty()) {
        mn = mx = Vec3{};
        return;
    }
    // Starting from a real point keeps the origin out of the box when the mesh lies away from it.
    mn = mx = positions[0];
    for (auto& p : positions) {
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
    }
}

float MeshData::volume() const {
    double v = 0;
    for (auto& s : subMeshes)
        for (size_t i = 0; i + 2 < s.size(); i += 3) {
            Vec3 a = positions[s[i]], b = positions[s[i + 1]], c = positions[s[i + 2]];
            // Adds the signed volume of the tetrahedron from the origin to the triangle; corners
            // at 1 on x, y and z give 1/6. The sum is the enclosed volume only for a closed mesh,
            // and is negative if its faces wind inwards.
            v += Vec3::dot(a, Vec3::cross(b, c)) / 6.0;
        }
    return float(v);
}

bool MeshData::valid() const {
    for (auto& s : subMeshes) {
        if (s.size() % 3 != 0) return false;
        for (uint32_t i : s)
            if (i >= positions.size()) return false;
    }
    // Vertex attributes are optional, but one that is present needs an entry per position.
    auto okSize = [&](size_t n) { return n == 0 || n == positions.size(); };
    return okSize(uvs.size()) && okSize(colors.size()) && okSize(normals.size());
}

} // namespace sb
