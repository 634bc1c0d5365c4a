/*
 * Runs 2D boolean operations through Clipper, which works on integers. Both shapes are scaled onto
 * the grid, clipped with the even-odd rule, and the solution is scaled back to floats. Bad input,
 * an exception or a failed run each log one line and return an empty result.
 */
#include "engine/geometry/PolygonBoolean.h"

#include "engine/core/Log.h"

#include <clipper.hpp>

#include <cmath>
#include <exception>
#include <string>

namespace sb {
namespace {

// At this limit a grid coordinate is 1e9 * 65536, about 6.6e13, which fits Clipper's 64-bit range
// with room to spare.
constexpr double kMaxCoordinate = 1e9;

// One bad coordinate rejects the whole shape and leaves `out` partly filled, so the caller must
// drop it on false.
bool toClipper(const std::vector<Path2D>& paths, ClipperLib::Paths& out) {
    out.clear();
    out.reserve(paths.size());
    for (auto& path : paths) {
        if (path.size() < 3) continue; // no area: contributes nothing to either fill
        ClipperLib::Path p;
        p.reserve(path.size());
        for (Vec2 v : path) {
            // Checked before llround, whose result is unspecified for values that don't fit.
            if (!isFinite(v.x) || !isFinite(v.y) || std::fabs(v.x) > kMaxCoordinate || std::fabs(v.y) > kMaxCoordinate)
                return false;
            // Rounds to the nearest grid point: 0.5 becomes 32768, and a coordinate moves by at
            // most half a step.
            p.emplace_back(ClipperLib::cInt(std::llround(v.x / kPathBooleanStep)),
                           ClipperLib::cInt(std::llround(v.y / kPathBooleanStep)));
        }
        out.push_back(std::move(p));
    }
    return true;
}

ClipperLib::ClipType clipType(PathOperation op) {
    switch (op) {
    case PathOperation::Union:
        return ClipperLib::ctUnion;
    case PathOperation::Difference:
        return ClipperLib::ctDifference;
    case PathOperation::Intersection:
        return ClipperLib::ctIntersection;
    case PathOperation::Xor:
        return ClipperLib::ctXor;
    }
    // Reached only by a value outside the enumerators.
    return ClipperLib::ctUnion;
}

} // namespace

std::vector<Path2D> combinePaths(const std::vector<Path2D>& subject, const std::vector<Path2D>& clip,
                                 PathOperation operation) {
    std::vector<Path2D> result;
    ClipperLib::Paths subj, clp, solution;
    if (!toClipper(subject, subj) || !toClipper(clip, clp)) {
        Log::error("combinePaths: a coordinate is not finite or beyond +-1e9; nothing made");
        return result;
    }
    ClipperLib::Clipper clipper;
    bool ok = false;
    try {
        // AddPaths refuses paths without area (too few distinct points) by
        // returning false; they contribute nothing, so that is ignored.
        clipper.AddPaths(subj, ClipperLib::ptSubject, true);
        clipper.AddPaths(clp, ClipperLib::ptClip, true);
        ok = clipper.Execute(clipType(operation), solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    } catch (const std::exception& e) {
        Log::error(std::string("combinePaths: ") + e.what() + "; nothing made");
        return result;
    }
    if (!ok) {
        Log::error("combinePaths: clipping failed; nothing made");
        return result;
    }
    result.reserve(solution.size());
    for (auto& path : solution) {
        Path2D p;
        p.reserve(path.size());
        for (auto& pt : path) p.push_back(Vec2{float(pt.X * kPathBooleanStep), float(pt.Y * kPathBooleanStep)});
        result.push_back(std::move(p));
    }
    return result;
}

} // namespace sb
