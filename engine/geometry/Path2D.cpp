/*
 * Sums cross products of neighbouring points for a path's area, and scans shapes for non-finite
 * coordinates.
 */
#include "engine/geometry/Path2D.h"

namespace sb {

double signedArea(const Path2D& path) {
    double twice = 0;
    for (size_t i = 0, n = path.size(); i < n; ++i) {
        // The modulo pairs the last point with the first, closing the path.
        Vec2 a = path[i], b = path[(i + 1) % n];
        twice += double(a.x) * b.y - double(b.x) * a.y;
    }
    return twice * 0.5;
}

bool pathsFinite(const std::vector<Path2D>& paths) {
    for (auto& path : paths)
        for (Vec2 p : path)
            if (!isFinite(p.x) || !isFinite(p.y)) return false;
    return true;
}

} // namespace sb
