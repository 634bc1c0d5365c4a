/*
 * Builds a box and a sphere as indexed meshes with one sub-mesh each. Both first lay out vertices
 * in a fixed order, then derive the indices from that order, so the vertex loops and the index
 * arithmetic must change together.
 */
#include "engine/geometry/Primitives.h"

#include <algorithm>

namespace sb {

MeshData makeBox(Vec3 size, Vec3 centre) {
    struct Face {
        Vec3 n, u, v; // cross(u, v) == n, so u then v turns outward-facing
    };
    const Face faces[6] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    Vec3 half = size * 0.5f;
    MeshData mesh;
    std::vector<uint32_t> indices;
    for (const Face& f : faces) {
        auto base = uint32_t(mesh.positions.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (auto& c : corners) {
            // Each component of `local` is -1 or 1, so scaling by `half` reaches a box corner:
            // with size (2, 4, 6) the first face's first corner is (1, -1, -1), which becomes (1,
            // -2, -3) from the centre.
            Vec3 local = f.n + f.u * c[0] + f.v * c[1];
            mesh.positions.push_back(centre + Vec3::scale(local, half));
            mesh.normals.push_back(f.n);
            mesh.uvs.push_back(Vec2{(c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f});
        }
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    mesh.subMeshes.push_back(std::move(indices));
    return mesh;
}

MeshData makeUvSphere(float radius, int stacks, int slices, Vec3 centre) {
    stacks = std::max(stacks, 2);
    slices = std::max(slices, 3);
    MeshData mesh;
    // A row holds slices + 1 vertices because the seam column is stored twice, with u = 0 and u =
    // 1.
    auto at = [&](int i, int j) { return uint32_t(i * (slices + 1) + j); };
    for (int i = 0; i <= stacks; ++i) {
        float theta = kPi * float(i) / float(stacks);
        for (int j = 0; j <= slices; ++j) {
            // The modulo gives column `slices` the same angle as column 0; 2 * kPi itself would
            // round to slightly different sines.
            float phi = 2 * kPi * float(j % slices) / float(slices);
            Vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            // Exact poles and an exact seam, so repeated vertices repeat bit for bit.
            if (i == 0) n = Vec3{0, 1, 0};
            if (i == stacks) n = Vec3{0, -1, 0};
            mesh.positions.push_back(centre + n * radius);
            mesh.normals.push_back(n);
            mesh.uvs.push_back(Vec2{float(j) / float(slices), 1.0f - float(i) / float(stacks)});
        }
    }
    std::vector<uint32_t> indices;
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            uint32_t a = at(i, j), b = at(i, j + 1), c = at(i + 1, j + 1), d = at(i + 1, j);
            // In the first row a and b are both the pole, and in the last row c and d are, so one
            // triangle of the quad would collapse and is left out.
            if (i == 0) {
                indices.insert(indices.end(), {a, c, d});
            } else if (i == stacks - 1) {
                indices.insert(indices.end(), {a, b, c});
            } else {
                indices.insert(indices.end(), {a, b, d, b, c, d});
            }
        }
    mesh.subMeshes.push_back(std::move(indices));
    return mesh;
}

} // namespace sb
