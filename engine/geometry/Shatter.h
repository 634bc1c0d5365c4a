// Breaking a mesh into closed pieces with random plane cuts.
#pragma once

#include "engine/draw/MeshData.h"

#include <cstdint>
#include <vector>

namespace sb {

struct ShatterOptions {
    // Sub-mesh of every cut face; -1 means one sub-mesh right after the source's,
    // shared by all steps (see SliceOptions::capSubMesh when breaking pieces again).
    int capSubMesh = -1;
    ColorRgba capColor{1, 1, 1, 1}; // cut faces' vertex colour, when the source has colours
    // Pieces smaller than this fraction of the source's volume are slivers left by
    // cuts grazing a corner, and are dropped.
    float minPieceFraction = 1e-6f;
};

// Cuts `mesh` with `cuttingSteps` planes, each through a random point inside the
// source's bounds with a random orientation; every plane cuts every piece made so
// far, so n steps give at most 2^n pieces. Pieces are closed when the source is
// (see slicePlane) and keep its positions in the same space, so together they
// fill the source (less any dropped slivers). Same mesh, steps and seed: the same pieces, in the same
// order. 0 steps gives the mesh itself; a negative count counts as 0 and more than
// 32 as 32 (one warning line). An empty or invalid mesh gives no pieces.
std::vector<MeshData> shatter(const MeshData& mesh, int cuttingSteps, uint64_t seed,
                              const ShatterOptions& options = {});

} // namespace sb
