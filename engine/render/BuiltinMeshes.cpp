/*
 * Builds the built-in meshes from formulas and keeps one shared copy of each. A shape function
 * fills its own Builder, which settles the winding from the vertex normals, and ends with
 * finish(), which hands the data over as a single sub-mesh. The round shapes describe a profile
 * and let lathe() turn it about Y. makeBuiltinMesh() builds afresh on each call, while
 * builtinMesh() and builtinMeshVersion() read a table that shared() fills once through it.
 */
#include "engine/render/BuiltinMeshes.h"

#include <atomic>
#include <cmath>
#include <mutex>

namespace sb {
namespace {

constexpr int kRoundSlices = 32; // around the Y axis
constexpr int kSphereRings = 16; // pole to pole

struct Builder {
    MeshData m;
    std::vector<uint32_t> indices;

    uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv) {
        m.positions.push_back(p);
        m.normals.push_back(n);
        m.uvs.push_back(uv);
        return uint32_t(m.positions.size() - 1);
    }
    // Adds the triangle wound so that it faces the way its vertex normals point
    // (clockwise seen from that side); a triangle of no area (at a pole) is dropped.
    void triangle(uint32_t a, uint32_t b, uint32_t c) {
        const Vec3 pa = m.positions[a], pb = m.positions[b], pc = m.positions[c];
        const Vec3 face = Vec3::cross(pb - pa, pc - pa);
        // The cross product is twice the area long, so this drops areas below about 5e-8. Testing
        // for exactly zero would not do: sin(kPi) in float is slightly off 0, which makes the
        // bottom pole a tiny ring.
        if (face.sqrLength() < 1e-14f) return;
        const Vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
        // Only the sign counts, so the summed normals need no scaling. In quad() the first face is
        // (0, 0, 1) and the sum (0, 0, -3); the dot product is -3, so b and c are swapped. Callers
        // may therefore list corners in either direction.
        if (Vec3::dot(face, n) >= 0) indices.insert(indices.end(), {a, b, c});
        else indices.insert(indices.end(), {a, c, b});
    }
    // Corners go around the edge in order and are split along a-c. Where two neighbours meet at a
    // pole, one half is dropped and the other still fills the gap.
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }
    MeshData finish() {
        m.subMeshes.push_back(std::move(indices));
        return std::move(m);
    }
};

// One point of a surface of revolution about Y: radius, height, and the
// normal's outward and upward parts.
struct ProfilePoint {
    float radius, y, normalOut, normalUp;
};

// Turns a profile (top to bottom) about the Y axis; rows share no vertices
// with other calls, so hard edges stay hard.
void lathe(Builder& b, const std::vector<ProfilePoint>& profile, float vTop, float vBottom) {
    const uint32_t first = uint32_t(b.m.positions.size());
    const int columns = kRoundSlices + 1; // the seam repeats its first column
    const float span = profile.front().y - profile.back().y;
    for (const ProfilePoint& p : profile) {
        // v follows height, not row number: the capsule spans 2, so its row at y 0.5 gets (0.5 +
        // 1) / 2 = 0.75. A flat profile has span 0 and takes vTop instead of dividing by it.
        const float v = span > 0 ? vBottom + (vTop - vBottom) * (p.y - profile.back().y) / span : vTop;
        for (int s = 0; s < columns; ++s) {
            const float a = 2 * kPi * float(s) / kRoundSlices;
            const float c = std::cos(a), sn = std::sin(a);
            b.vertex({p.radius * c, p.y, p.radius * sn},
                     Vec3{p.normalOut * c, p.normalUp, p.normalOut * sn}.normalized(), {float(s) / kRoundSlices, v});
        }
    }
    for (size_t r = 0; r + 1 < profile.size(); ++r)
        for (int s = 0; s < kRoundSlices; ++s) {
            // Rows lie 33 vertices apart: r = 1, s = 0 gives a = first + 33 and d = first + 66.
            // Thanks to the repeated column, s + 1 needs no wrapping back to 0.
            const uint32_t a = first + uint32_t(r * columns + s), d = a + uint32_t(columns);
            b.quad(a, a + 1, d + 1, d);
        }
}

// A flat disc at height `y` facing up (`up`) or down.
void cap(Builder& b, float radius, float y, bool up) {
    const Vec3 n{0, up ? 1.0f : -1.0f, 0};
    const uint32_t centre = b.vertex({0, y, 0}, n, {0.5f, 0.5f});
    const uint32_t first = uint32_t(b.m.positions.size());
    for (int s = 0; s <= kRoundSlices; ++s) {
        const float a = 2 * kPi * float(s) / kRoundSlices;
        b.vertex({radius * std::cos(a), y, radius * std::sin(a)}, n,
                 {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    // The rim repeats its first point, so the last slice can end at first + 32. One order serves
    // both caps, since triangle() picks the winding from n.
    for (int s = 0; s < kRoundSlices; ++s) b.triangle(centre, first + uint32_t(s), first + uint32_t(s) + 1);
}

// Rings of a half-sphere of `radius` centred at height `centreY`, from angle
// `from` to `to` (radians from the top pole).
void sphereRings(std::vector<ProfilePoint>& out, float radius, float centreY, float from, float to, int rings) {
    for (int i = 0; i <= rings; ++i) {
        const float phi = from + (to - from) * float(i) / float(rings);
        out.push_back({radius * std::sin(phi), centreY + radius * std::cos(phi), std::sin(phi), std::cos(phi)});
    }
}

MeshData box() {
    Builder b;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        // u must not be parallel to n, or the cross product vanishes. For n = (1, 0, 0), u is (0,
        // 1, 0), v is (0, 0, 1) and the first corner (0.5, -0.5, -0.5).
        const Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        const Vec3 v = Vec3::cross(n, u);
        const Vec3 c = n * 0.5f;
        const uint32_t a = b.vertex(c - u * 0.5f - v * 0.5f, n, {0, 0});
        b.vertex(c + u * 0.5f - v * 0.5f, n, {1, 0});
        b.vertex(c + u * 0.5f + v * 0.5f, n, {1, 1});
        b.vertex(c - u * 0.5f + v * 0.5f, n, {0, 1});
        b.quad(a, a + 1, a + 2, a + 3);
    }
    return b.finish();
}

MeshData sphere() {
    Builder b;
    std::vector<ProfilePoint> profile;
    sphereRings(profile, 0.5f, 0, 0, kPi, kSphereRings);
    lathe(b, profile, 1, 0);
    return b.finish();
}

MeshData capsule() {
    Builder b;
    std::vector<ProfilePoint> profile;
    // Each half gives 9 rows. The last one here and the first one below both have radius 0.5, at
    // heights 0.5 and -0.5, so the strip between them is the straight side.
    sphereRings(profile, 0.5f, 0.5f, 0, kPi / 2, kSphereRings / 2);
    sphereRings(profile, 0.5f, -0.5f, kPi / 2, kPi, kSphereRings / 2); // its first ring closes the straight part
    lathe(b, profile, 1, 0);
    return b.finish();
}

MeshData cylinder() {
    Builder b;
    lathe(b, {{0.5f, 1, 1, 0}, {0.5f, -1, 1, 0}}, 1, 0);
    cap(b, 0.5f, 1, true);
    cap(b, 0.5f, -1, false);
    return b.finish();
}

MeshData plane() {
    Builder b;
    constexpr int kCells = 10;
    for (int z = 0; z <= kCells; ++z)
        for (int x = 0; x <= kCells; ++x)
            b.vertex({float(x) - 5, 0, float(z) - 5}, {0, 1, 0}, {float(x) / kCells, float(z) / kCells});
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x) {
            // A row holds 11 vertices, so the cell at x = 0, z = 0 uses 0, 1, 12 and 11.
            const uint32_t a = uint32_t(z * (kCells + 1) + x);
            b.quad(a, a + 1, a + kCells + 2, a + kCells + 1);
        }
    return b.finish();
}

MeshData quad() {
    Builder b;
    const Vec3 n{0, 0, -1};
    const uint32_t a = b.vertex({-0.5f, -0.5f, 0}, n, {0, 0});
    b.vertex({0.5f, -0.5f, 0}, n, {1, 0});
    b.vertex({0.5f, 0.5f, 0}, n, {1, 1});
    b.vertex({-0.5f, 0.5f, 0}, n, {0, 1});
    b.quad(a, a + 1, a + 2, a + 3);
    return b.finish();
}

std::atomic<uint32_t> gVersion{0};

struct Shared {
    std::shared_ptr<const MeshData> mesh;
    uint32_t version = 0;
};

const Shared& shared(BuiltinMesh kind) {
    static std::once_flag once;
    static std::array<Shared, kBuiltinMeshNames.size()> all;
    std::call_once(once, [] {
        // Entry 0 stays null with version 0; it serves None and, below, values outside the enum.
        // The table is sized by the names, so a new kind needs a name there too.
        for (size_t i = 1; i < all.size(); ++i) {
            all[i].mesh = std::make_shared<const MeshData>(makeBuiltinMesh(BuiltinMesh(i)));
            all[i].version = newMeshVersion();
        }
    });
    const size_t i = size_t(kind);
    return all[i < all.size() ? i : 0];
}

} // namespace

MeshData makeBuiltinMesh(BuiltinMesh kind) {
    switch (kind) {
    case BuiltinMesh::Box:
        return box();
    case BuiltinMesh::Sphere:
        return sphere();
    case BuiltinMesh::Capsule:
        return capsule();
    case BuiltinMesh::Cylinder:
        return cylinder();
    case BuiltinMesh::Plane:
        return plane();
    case BuiltinMesh::Quad:
        return quad();
    case BuiltinMesh::None:
        break;
    }
    return {};
}

const std::shared_ptr<const MeshData>& builtinMesh(BuiltinMesh kind) { return shared(kind).mesh; }
uint32_t builtinMeshVersion(BuiltinMesh kind) { return shared(kind).version; }

// The first version is 1, which leaves 0 free to mean no mesh. Relaxed order is enough, because
// only uniqueness matters and no other data is published through the counter.
uint32_t newMeshVersion() { return gVersion.fetch_add(1, std::memory_order_relaxed) + 1; }

} // namespace sb
