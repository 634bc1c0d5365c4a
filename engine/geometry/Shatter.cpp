/*
 * Breaks a mesh into pieces with a series of random planes. Each step draws one plane and applies
 * it to every piece so far, so n steps give at most 2^n pieces. Pieces the plane misses move on
 * unchanged, the others go through slicePlane, and slivers are removed only after the last step.
 */
#include "engine/geometry/Shatter.h"

#include "engine/core/Log.h"
#include "engine/geometry/MeshSlicer.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sb {
namespace {

constexpr int kMaxSteps = 32;

// SplitMix64: tiny, and the same numbers on every platform (the standard
// library's distributions are not).
class PlaneRandom {
public:
    explicit PlaneRandom(uint64_t seed) : state_(seed) {}
    // Uniform in [0, 1).
    double next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the
        // largest result stays just below 1.
        return double(z >> 11) * (1.0 / 9007199254740992.0);
    }

private:
    uint64_t state_;
};

// Every vertex on one side (or on the plane): the cut would only copy the piece.
bool planeMisses(const MeshData& piece, Vec3 n, Vec3 point) {
    bool above = false, below = false;
    for (Vec3 p : piece.positions) {
        float d = Vec3::dot(p - point, n);
        // Points exactly on the plane set neither flag, so a piece that only touches it counts as
        // missed.
        above = above || d > 0;
        below = below || d < 0;
        if (above && below) return false;
    }
    return true;
}

} // namespace

std::vector<MeshData> shatter(const MeshData& mesh, int cuttingSteps, uint64_t seed, const ShatterOptions& options) {
    std::vector<MeshData> pieces;
    if (!mesh.valid()) {
        Log::error("shatter: the mesh has an index out of range or a broken triple; no pieces");
        return pieces;
    }
    if (mesh.triangleCount() == 0) return pieces;
    int steps = std::clamp(cuttingSteps, 0, kMaxSteps);
    if (steps != cuttingSteps)
        Log::warning("shatter: " + std::to_string(cuttingSteps) + " cutting steps taken as " + std::to_string(steps));

    SliceOptions slice;
    // Fixed once for all steps, so later cuts reuse the same cap sub-mesh: a source with two
    // sub-meshes gets its caps in index 2 throughout.
    slice.capSubMesh = options.capSubMesh >= 0 ? options.capSubMesh : int(mesh.subMeshes.size());
    slice.capColor = options.capColor;

    Vec3 lo, hi;
    mesh.bounds(lo, hi);
    PlaneRandom random(seed);
    pieces.push_back(mesh);
    for (int step = 0; step < steps; ++step) {
        // Each step takes five draws in a fixed order, whatever the pieces look like; reordering
        // them would change the result for every seed.
        Vec3 point{float(lo.x + (double(hi.x) - lo.x) * random.next()),
                   float(lo.y + (double(hi.y) - lo.y) * random.next()),
                   float(lo.z + (double(hi.z) - lo.z) * random.next())};
        // Uniform on the sphere: uniform height, uniform angle round it.
        double z = 2 * random.next() - 1, phi = 2 * kPi * random.next(), r = std::sqrt(1 - z * z);
        Vec3 normal{float(r * std::cos(phi)), float(r * std::sin(phi)), float(z)};

        std::vector<MeshData> next;
        next.reserve(pieces.size() * 2);
        for (MeshData& piece : pieces) {
            if (planeMisses(piece, normal, point)) {
                next.push_back(std::move(piece));
                continue;
            }
            SliceResult halves = slicePlane(piece, normal, point, slice);
            // slicePlane applies a tolerance that planeMisses doesn't, so a side can still come
            // back empty.
            if (halves.above.triangleCount() > 0) next.push_back(std::move(halves.above));
            if (halves.below.triangleCount() > 0) next.push_back(std::move(halves.below));
        }
        pieces = std::move(next);
    }

    if (steps > 0) {
        // Absolute volumes make the test independent of winding. Fewer than four triangles can't
        // enclose a solid. With zero steps the copy is returned unfiltered.
        float minVolume = std::fabs(mesh.volume()) * options.minPieceFraction;
        std::erase_if(pieces,
                      [&](const MeshData& p) { return p.triangleCount() < 4 || std::fabs(p.volume()) < minVolume; });
    }
    return pieces;
}

} // namespace sb
