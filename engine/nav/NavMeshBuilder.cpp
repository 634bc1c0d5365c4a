/*
 * Turns a triangle soup into Detour tile data by running Recast's pipeline once. A Build object
 * holds the intermediate results while run() goes through the steps: size the grid, fill a height
 * field, cut out blocked and narrow ground, trace polygons, and pack them for Detour. Each step
 * reads what earlier ones stored, so the order is fixed, and the first failure leaves its reason
 * in `error` and ends the run. buildSilently() wraps a fresh Build and hands back either the mesh
 * or that reason.
 */
#include "engine/nav/NavMeshBuilder.h"

#include "engine/nav/NavCommon.h"
#include "engine/nav/NavMeshImpl.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace sb {

namespace {

// Larger grids take more memory than a phone level should ever need; a
// bigger cell size is the fix.
constexpr long long kMaxGridCells = 25'000'000;
// Regions smaller than this many cells are merged into a neighbour when they can be.
constexpr int kMergeRegionCells = 20 * 20;
constexpr float kMaxSimplificationError = 1.3f;

// Keeps Recast's last complaint so the one error line can carry it.
class BuildContext : public rcContext {
public:
    // Passing true switches on both logging and timers; the log is needed for the error text, the
    // timers are not read.
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string lastMessage;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        // Progress messages are skipped so they cannot overwrite a warning or error; of those, the
        // latest wins.
        if (category != RC_LOG_PROGRESS) lastMessage.assign(msg, static_cast<size_t>(len));
    }
};

// Recast objects must go back through their own free functions. One overload per type lets a
// single deleter serve every RecastPtr.
struct RecastFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastFree>;

// One run over one input. It keeps references to the geometry and settings, so both must outlive
// it.
class Build {
public:
    Build(const NavGeometry& geometry, const NavBuildSettings& settings) : geo_(geometry), set_(settings) {}

    // Runs every step; on failure `error` says why.
    std::unique_ptr<NavMesh::Impl> run();
    std::string error;

private:
    bool fail(const std::string& what);
    bool configure();
    bool rasterise();
    bool regions();
    bool polygons();
    std::unique_ptr<NavMesh::Impl> toDetour();

    const NavGeometry& geo_;
    const NavBuildSettings& set_;
    BuildContext ctx_;
    rcConfig cfg_{};
    std::vector<float> verts_;
    std::vector<int> tris_;
    RecastPtr<rcHeightfield> solid_;
    RecastPtr<rcCompactHeightfield> chf_;
    RecastPtr<rcContourSet> contours_;
    RecastPtr<rcPolyMesh> pmesh_;
    RecastPtr<rcPolyMeshDetail> dmesh_;
};

// Returns false so that a step can end with `return fail(...)`. Recast's latest warning or error,
// if there was one, follows in brackets.
bool Build::fail(const std::string& what) {
    error = what;
    if (!ctx_.lastMessage.empty()) error += " (" + ctx_.lastMessage + ")";
    return false;
}

bool Build::configure() {
    cfg_.cs = set_.cellSize;
    cfg_.ch = set_.cellHeight;
    cfg_.walkableSlopeAngle = set_.agentMaxSlope;
    // Lengths become whole cells, rounded against the agent: height and radius up, climb down.
    // With cells 0.3 high, a height of 2.0 becomes ceil(6.67) = 7 and a climb of 0.4 becomes
    // floor(1.33) = 1. Rounding the other way would open gaps the agent does not fit through or
    // steps it cannot take.
    cfg_.walkableHeight = static_cast<int>(std::ceil(set_.agentHeight / cfg_.ch));
    cfg_.walkableClimb = static_cast<int>(std::floor(set_.agentMaxClimb / cfg_.ch));
    cfg_.walkableRadius = static_cast<int>(std::ceil(set_.agentRadius / cfg_.cs));
    cfg_.maxEdgeLen = static_cast<int>(set_.maxEdgeLength / cfg_.cs);
    cfg_.maxSimplificationError = kMaxSimplificationError;
    // World area over the area of one cell: 2 square units at a cell size of 0.25 make 2 / 0.0625
    // = 32 cells.
    cfg_.minRegionArea = static_cast<int>(set_.minRegionArea / (cfg_.cs * cfg_.cs));
    cfg_.mergeRegionArea = kMergeRegionCells;
    // Detour's limit for vertices per polygon; it refuses tile data with more.
    cfg_.maxVertsPerPoly = 6;
    // The two detail values are in world units, unlike the cell counts above: a height sample
    // every six cells, and at most one cell height of error.
    cfg_.detailSampleDist = cfg_.cs * 6.0f;
    cfg_.detailSampleMaxError = cfg_.ch;

    verts_.reserve(geo_.positions().size() * 3);
    for (Vec3 p : geo_.positions()) verts_.insert(verts_.end(), {p.x, p.y, p.z});
    tris_.assign(geo_.indices().begin(), geo_.indices().end());
    rcCalcBounds(verts_.data(), static_cast<int>(geo_.positions().size()), cfg_.bmin, cfg_.bmax);
    // A cell of margin all round: flat or upright geometry would otherwise give
    // a grid with no rows, which Recast does not survive.
    for (int i = 0; i < 3; ++i) {
        const float margin = i == 1 ? cfg_.ch : cfg_.cs;
        cfg_.bmin[i] -= margin;
        cfg_.bmax[i] += margin;
    }
    // Sized in double first: Recast's own float-to-int sizing overflows to a
    // negative count for huge bounds, which would slip past the check below.
    const double w = std::ceil((double(cfg_.bmax[0]) - cfg_.bmin[0]) / cfg_.cs);
    const double h = std::ceil((double(cfg_.bmax[2]) - cfg_.bmin[2]) / cfg_.cs);
    // Written as a negated "all is well" so that a NaN, which fails every comparison, is refused
    // too. Each side must fit 16 bits, and the product has its own limit: 1200 x 1200 units at a
    // cell size of 0.2 need about 36 million cells and fail, while 900 x 900 need about 20 million
    // and pass.
    if (!(w >= 1 && h >= 1 && w <= 0xffff && h <= 0xffff && w * h <= double(kMaxGridCells)))
        return fail("bounds of " + std::to_string(double(cfg_.bmax[0]) - cfg_.bmin[0]) + " x " +
                    std::to_string(double(cfg_.bmax[2]) - cfg_.bmin[2]) +
                    " need too large a grid; raise the cell size");
    rcCalcGridSize(cfg_.bmin, cfg_.bmax, cfg_.cs, &cfg_.width, &cfg_.height);
    // Recast rounds to the nearest cell where the check above rounds up, so the counts really used
    // are tested again. The product is widened first because 65535 x 65535 overflows an int.
    const long long cells = static_cast<long long>(cfg_.width) * cfg_.height;
    if (cells > kMaxGridCells || cfg_.width > 0xffff || cfg_.height > 0xffff)
        return fail("grid of " + std::to_string(cfg_.width) + " x " + std::to_string(cfg_.height) +
                    " cells is too large; raise the cell size");
    return true;
}

bool Build::rasterise() {
    solid_.reset(rcAllocHeightfield());
    if (!solid_ ||
        !rcCreateHeightfield(&ctx_, *solid_, cfg_.width, cfg_.height, cfg_.bmin, cfg_.bmax, cfg_.cs, cfg_.ch))
        return fail("out of memory for the height field");
    const int nv = static_cast<int>(geo_.positions().size());
    const int nt = static_cast<int>(geo_.triangleCount());
    std::vector<unsigned char> areas(nt, RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx_, cfg_.walkableSlopeAngle, verts_.data(), nv, tris_.data(), nt, areas.data());
    // The slope test marks any gentle triangle as walkable, so obstacles are cleared afterwards.
    // They are still rasterised with the rest: they take up space and block headroom, but nobody
    // stands on them.
    for (int i = 0; i < nt; ++i)
        if (!geo_.walkable()[i]) areas[i] = RC_NULL_AREA;
    if (!rcRasterizeTriangles(&ctx_, verts_.data(), nv, tris_.data(), areas.data(), nt, *solid_, cfg_.walkableClimb))
        return fail("rasterising the triangles failed");
    // Drop what an agent cannot stand on: low obstacles it would step over stay
    // walkable, ledges and spots without headroom go.
    rcFilterLowHangingWalkableObstacles(&ctx_, cfg_.walkableClimb, *solid_);
    // This filter and the next only remove walkable spans, so they come after the one that
    // restores some. In the other order, a restored span could be a ledge or lack headroom and
    // stay.
    rcFilterLedgeSpans(&ctx_, cfg_.walkableHeight, cfg_.walkableClimb, *solid_);
    rcFilterWalkableLowHeightSpans(&ctx_, cfg_.walkableHeight, *solid_);
    return true;
}

bool Build::regions() {
    chf_.reset(rcAllocCompactHeightfield());
    if (!chf_ || !rcBuildCompactHeightfield(&ctx_, cfg_.walkableHeight, cfg_.walkableClimb, *solid_, *chf_))
        return fail("building the compact height field failed");
    // Nothing reads the full height field from here on; freeing it now lowers the peak memory of
    // the later steps.
    solid_.reset();
    // Solid boxes block their inside too; their walls alone would leave an
    // enclosed patch of floor that agents could be placed on but never leave.
    // Floor a step below a box still counts as under it; a walkable box keeps
    // what lies within a step of its top.
    for (const NavGeometry::Blocker& b : geo_.blockers()) {
        std::vector<float> outline;
        // Only x and z of the outline count, as the height range is passed separately.
        for (Vec3 p : b.outline) outline.insert(outline.end(), {p.x, 0.0f, p.z});
        // For a box from 0.5 to 2.0 with a climb of 0.4 and cells 0.2 high, blocking starts at
        // 0.1. With keepTop it ends at 2.0 - 0.4 - 0.2 = 1.4, so the top at 2.0 stays walkable;
        // without it, it ends at 2.0 and the top goes too.
        const float low = b.minY - set_.agentMaxClimb;
        const float high = b.keepTop ? b.maxY - set_.agentMaxClimb - cfg_.ch : b.maxY;
        // A kept top on a box thinner than one cell height leaves an empty range. From 0 to 0.1
        // with the same climb and cells, low is -0.4 and high is -0.5, so there is nothing to
        // block.
        if (high < low) continue;
        rcMarkConvexPolyArea(&ctx_, outline.data(), static_cast<int>(b.outline.size()), low, high, RC_NULL_AREA, *chf_);
    }
    // Must follow the blocking above, so that agents keep their radius away from boxes as well as
    // from walls and ledges.
    if (!rcErodeWalkableArea(&ctx_, cfg_.walkableRadius, *chf_)) return fail("eroding the walkable area failed");
    // The region step grows its regions from this distance field, so it has to exist first.
    if (!rcBuildDistanceField(&ctx_, *chf_)) return fail("building the distance field failed");
    if (!rcBuildRegions(&ctx_, *chf_, 0, cfg_.minRegionArea, cfg_.mergeRegionArea))
        return fail("building regions failed");
    return true;
}

bool Build::polygons() {
    contours_.reset(rcAllocContourSet());
    if (!contours_ || !rcBuildContours(&ctx_, *chf_, cfg_.maxSimplificationError, cfg_.maxEdgeLen, *contours_))
        return fail("tracing contours failed");
    pmesh_.reset(rcAllocPolyMesh());
    if (!pmesh_ || !rcBuildPolyMesh(&ctx_, *contours_, cfg_.maxVertsPerPoly, *pmesh_))
        return fail("building polygons failed");
    // Recast does not treat an empty result as a failure, for instance when every triangle is too
    // steep or an obstacle, so it is caught here.
    if (pmesh_->npolys == 0) return fail("no walkable surface");
    dmesh_.reset(rcAllocPolyMeshDetail());
    if (!dmesh_ ||
        !rcBuildPolyMeshDetail(&ctx_, *pmesh_, *chf_, cfg_.detailSampleDist, cfg_.detailSampleMaxError, *dmesh_))
        return fail("building the height detail failed");
    // Recast leaves the flags at zero, and the query filter in NavMesh::Impl passes only polygons
    // with kNavWalkFlag. Without this line, every lookup would find nothing.
    for (int i = 0; i < pmesh_->npolys; ++i) pmesh_->flags[i] = pmesh_->areas[i] == RC_NULL_AREA ? 0 : kNavWalkFlag;
    return true;
}

std::unique_ptr<NavMesh::Impl> Build::toDetour() {
    dtNavMeshCreateParams params;
    // Fields not set below stay zero, which means no off-mesh connections and a tile at grid
    // position 0, 0.
    std::memset(&params, 0, sizeof(params));
    params.verts = pmesh_->verts;
    params.vertCount = pmesh_->nverts;
    params.polys = pmesh_->polys;
    params.polyAreas = pmesh_->areas;
    params.polyFlags = pmesh_->flags;
    params.polyCount = pmesh_->npolys;
    params.nvp = pmesh_->nvp;
    params.detailMeshes = dmesh_->meshes;
    params.detailVerts = dmesh_->verts;
    params.detailVertsCount = dmesh_->nverts;
    params.detailTris = dmesh_->tris;
    params.detailTriCount = dmesh_->ntris;
    // World units here, straight from the settings, not the rounded cell counts in cfg_.
    params.walkableHeight = set_.agentHeight;
    params.walkableRadius = set_.agentRadius;
    params.walkableClimb = set_.agentMaxClimb;
    rcVcopy(params.bmin, pmesh_->bmin);
    rcVcopy(params.bmax, pmesh_->bmax);
    params.cs = cfg_.cs;
    params.ch = cfg_.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        // Detour indexes a tile's vertices with 16 bits, so a very detailed level can fail here
        // even after every Recast step succeeded.
        fail("packing the navigation data failed (too many vertices?)");
        return nullptr;
    }
    auto impl = std::make_unique<NavMesh::Impl>();
    // init() takes charge of `data` whether it succeeds or fails, so it must not be freed here.
    if (!impl->init(data, size)) {
        fail("Detour refused the navigation data");
        return nullptr;
    }
    return impl;
}

std::unique_ptr<NavMesh::Impl> Build::run() {
    // Settings come first, since configure() divides by the cell sizes. Only the first problem
    // found is reported.
    std::string bad = nav::buildSettingsProblem(set_);
    if (bad.empty()) bad = geo_.problem();
    if (bad.empty() && geo_.empty()) bad = "no triangles";
    if (!bad.empty()) {
        fail(bad);
        return nullptr;
    }
    if (!configure() || !rasterise() || !regions() || !polygons()) return nullptr;
    return toDetour();
}

} // namespace

NavMesh NavMeshBuilder::buildSilently(const NavGeometry& geometry, const NavBuildSettings& settings,
                                      std::string& error) {
    Build build(geometry, settings);
    std::unique_ptr<NavMesh::Impl> impl = build.run();
    if (!impl) {
        // An empty `error` means success to callers, so a failure must never leave it empty.
        error = build.error.empty() ? "unknown failure" : build.error;
        return NavMesh{};
    }
    error.clear();
    return NavMesh(std::move(impl));
}

} // namespace sb
