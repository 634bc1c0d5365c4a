#include "engine/geometry/VertexWeld.h"

#include <cmath>

namespace sb {

VertexWeld::VertexWeld(float tolerance) : tolerance_(tolerance), cellSize_(tolerance * 2) {}

VertexWeld::Cell VertexWeld::cellOf(Vec3 p) const {
    return {int64_t(std::floor(double(p.x) / cellSize_)), int64_t(std::floor(double(p.y) / cellSize_)),
            int64_t(std::floor(double(p.z) / cellSize_))};
}

uint64_t VertexWeld::cellKey(int64_t x, int64_t y, int64_t z) {
    // Distinct cells may share a key; add() compares distances, so a shared key
    // only costs a few extra comparisons.
    uint64_t h = uint64_t(x) * 0x9E3779B97F4A7C15ull;
    h ^= uint64_t(y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= uint64_t(z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return h;
}

uint32_t VertexWeld::add(Vec3 p) {
    Cell c = cellOf(p);
    float tol2 = tolerance_ * tolerance_;
    // A cell twice the tolerance wide: any match is in this cell or a neighbour.
    uint32_t best = UINT32_MAX;
    for (int64_t dx = -1; dx <= 1; ++dx)
        for (int64_t dy = -1; dy <= 1; ++dy)
            for (int64_t dz = -1; dz <= 1; ++dz) {
                auto it = cells_.find(cellKey(c.x + dx, c.y + dy, c.z + dz));
                if (it == cells_.end()) continue;
                for (uint32_t id : it->second)
                    if (id < best && (positions_[id] - p).sqrLength() <= tol2) best = id;
            }
    if (best != UINT32_MAX) return best;
    uint32_t id = uint32_t(positions_.size());
    positions_.push_back(p);
    cells_[cellKey(c.x, c.y, c.z)].push_back(id);
    return id;
}

} // namespace sb
