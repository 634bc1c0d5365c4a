// The mesh build of the browser: the same Recast steps and values as the
// desktop's, run inside the navigation module. The grid is sized here, so
// that bad bounds are refused before anything is copied across.
#include "engine/nav/NavMeshBuilder.h"

#include "engine/nav/NavCommon.h"
#include "engine/nav/web/NavMeshImpl.h"
#include "engine/nav/web/NavRecast.h"

#include <algorithm>
#include <cmath>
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
constexpr int kMaxVertsPerPoly = 6;

// Fills the module's build configuration (layout in NavRecast.js); on
// failure returns the reason.
std::string configure(const NavGeometry& geo, const NavBuildSettings& s, float (&c)[recast::kConfigFloats]) {
    Vec3 lo = geo.positions().front(), hi = lo;
    for (Vec3 p : geo.positions())
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], p[i]);
            hi[i] = std::max(hi[i], p[i]);
        }
    // A cell of margin all round: flat or upright geometry would otherwise give
    // a grid with no rows, which Recast does not survive.
    for (int i = 0; i < 3; ++i) {
        const float margin = i == 1 ? s.cellHeight : s.cellSize;
        lo[i] -= margin;
        hi[i] += margin;
    }
    const double w = std::ceil((double(hi.x) - lo.x) / s.cellSize);
    const double h = std::ceil((double(hi.z) - lo.z) / s.cellSize);
    if (!(w >= 1 && h >= 1 && w <= 0xffff && h <= 0xffff && w * h <= double(kMaxGridCells)))
        return "bounds of " + std::to_string(double(hi.x) - lo.x) + " x " + std::to_string(double(hi.z) - lo.z) +
               " need too large a grid; raise the cell size";
    // Recast's own rounding of the grid size.
    const int width = static_cast<int>((hi.x - lo.x) / s.cellSize + 0.5f);
    const int height = static_cast<int>((hi.z - lo.z) / s.cellSize + 0.5f);
    if (static_cast<long long>(width) * height > kMaxGridCells || width > 0xffff || height > 0xffff)
        return "grid of " + std::to_string(width) + " x " + std::to_string(height) +
               " cells is too large; raise the cell size";
    const float values[recast::kConfigFloats] = {
        lo.x,
        lo.y,
        lo.z,
        hi.x,
        hi.y,
        hi.z,
        s.cellSize,
        s.cellHeight,
        s.agentMaxSlope,
        std::ceil(s.agentHeight / s.cellHeight),
        std::floor(s.agentMaxClimb / s.cellHeight),
        std::ceil(s.agentRadius / s.cellSize),
        float(static_cast<int>(s.maxEdgeLength / s.cellSize)),
        kMaxSimplificationError,
        float(static_cast<int>(s.minRegionArea / (s.cellSize * s.cellSize))),
        float(kMergeRegionCells),
        float(kMaxVertsPerPoly),
        s.cellSize * 6.0f,
        s.cellHeight,
        float(width),
        float(height),
        s.agentHeight,
        s.agentRadius,
        s.agentMaxClimb,
    };
    std::copy(std::begin(values), std::end(values), std::begin(c));
    return {};
}

// Solid boxes block their inside too; their walls alone would leave an
// enclosed patch of floor that agents could be placed on but never leave.
// Floor a step below a box still counts as under it; a walkable box keeps
// what lies within a step of its top.
std::vector<float> blockerOutlines(const NavGeometry& geo, const NavBuildSettings& s) {
    std::vector<float> out;
    for (const NavGeometry::Blocker& b : geo.blockers()) {
        const float low = b.minY - s.agentMaxClimb;
        const float high = b.keepTop ? b.maxY - s.agentMaxClimb - s.cellHeight : b.maxY;
        if (high < low) continue;
        out.insert(out.end(), {float(b.outline.size()), low, high});
        for (Vec3 p : b.outline) out.insert(out.end(), {p.x, p.z});
    }
    return out;
}

} // namespace

NavMesh NavMeshBuilder::buildSilently(const NavGeometry& geometry, const NavBuildSettings& settings,
                                      std::string& error) {
    error = nav::buildSettingsProblem(settings);
    if (error.empty()) error = geometry.problem();
    if (error.empty() && geometry.empty()) error = "no triangles";
    float config[recast::kConfigFloats];
    if (error.empty()) error = configure(geometry, settings, config);
    if (!error.empty()) return NavMesh{};

    std::vector<float> verts;
    verts.reserve(geometry.positions().size() * 3);
    for (Vec3 p : geometry.positions()) verts.insert(verts.end(), {p.x, p.y, p.z});
    const std::vector<int> tris(geometry.indices().begin(), geometry.indices().end());
    const std::vector<float> blockers = blockerOutlines(geometry, settings);
    char reason[512] = {};
    const int handle = recast::build(verts.data(), int(geometry.positions().size()), tris.data(),
                                     int(geometry.triangleCount()), geometry.walkable().data(), blockers.data(),
                                     int(blockers.size()), config, reason, int(sizeof(reason)));
    if (!handle) {
        error = reason[0] ? reason : "unknown failure";
        return NavMesh{};
    }
    auto impl = std::make_unique<NavMesh::Impl>();
    impl->adopt(handle);
    return NavMesh(std::move(impl));
}

} // namespace sb
