// Merges positions that lie within a tolerance of each other into one id, so that
// a mesh whose vertices are split for uv or normal seams can be walked as one
// surface (shared edges found by id, not by vertex index).
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace sb {

class VertexWeld {
public:
    // `tolerance` > 0, in world units.
    explicit VertexWeld(float tolerance);

    // Id of the first position added within the tolerance of `p` (its
    // representative), or a new id. Ids count up from 0 in order of first use.
    uint32_t add(Vec3 p);
    Vec3 position(uint32_t id) const { return positions_[id]; }
    // Room for `count` ids without rehashing.
    void reserve(size_t count);
    size_t size() const { return positions_.size(); }

private:
    struct Cell {
        int64_t x, y, z;
    };
    Cell cellOf(Vec3 p) const;
    static uint64_t cellKey(int64_t x, int64_t y, int64_t z);

    float tolerance_;
    float cellSize_;
    std::vector<Vec3> positions_;
    // Ids by cell as linked lists: the first id of a cell, then each id's next.
    std::unordered_map<uint64_t, uint32_t> cellFirst_;
    std::vector<uint32_t> nextInCell_;
};

} // namespace sb
