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
    // Cells are twice the tolerance wide, so the tolerance box around `p` meets
    // at most two cells per axis: its own and the nearer neighbour.
    auto nearer = [this](float v, int64_t cell) {
        return double(v) / cellSize_ - double(cell) < 0.5 ? cell - 1 : cell + 1;
    };
    const int64_t xs[2] = {c.x, nearer(p.x, c.x)}, ys[2] = {c.y, nearer(p.y, c.y)}, zs[2] = {c.z, nearer(p.z, c.z)};
    float tol2 = tolerance_ * tolerance_;
    uint32_t best = UINT32_MAX;
    for (int64_t x : xs)
        for (int64_t y : ys)
            for (int64_t z : zs) {
                auto it = cellFirst_.find(cellKey(x, y, z));
                if (it == cellFirst_.end()) continue;
                for (uint32_t id = it->second; id != UINT32_MAX; id = nextInCell_[id])
                    if (id < best && (positions_[id] - p).sqrLength() <= tol2) best = id;
            }
    if (best != UINT32_MAX) return best;
    uint32_t id = uint32_t(positions_.size());
    positions_.push_back(p);
    auto [it, fresh] = cellFirst_.emplace(cellKey(c.x, c.y, c.z), id);
    nextInCell_.push_back(fresh ? UINT32_MAX : it->second);
    it->second = id;
    return id;
}

void VertexWeld::reserve(size_t count) {
    positions_.reserve(count);
    nextInCell_.reserve(count);
    cellFirst_.reserve(count);
}

} // namespace sb
