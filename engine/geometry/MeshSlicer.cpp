#include "engine/geometry/MeshSlicer.h"

#include "engine/core/Log.h"
#include "engine/geometry/Triangulate.h"
#include "engine/geometry/VertexWeld.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>

namespace sb {
namespace {

// A vertex of a piece: a source vertex (b unused) or the point where the plane
// crosses the source edge a-b.
struct VertexRef {
    uint32_t a = 0, b = 0;
    bool cut = false;
};

struct CutPoint {
    double t;      // along the edge from its lower weld id to its higher one
    uint32_t topo; // weld id of the point (cut points are welded like vertices)
};

// One side under construction. `topoTris` mirrors the triangles with weld ids,
// equal exactly where the surface is joined, across seams included.
struct Piece {
    MeshData mesh;
    std::vector<std::array<uint32_t, 3>> topoTris;
    std::vector<uint32_t> sourceVertex; // source vertex -> piece vertex, UINT32_MAX until used
    std::unordered_map<uint64_t, uint32_t> cutVertex;
};

class Slicer {
public:
    Slicer(const MeshData& src, Vec3 n, Vec3 point, const SliceOptions& options)
        : src_(src), n_(n), point_(point), options_(options) {}

    SliceResult run();

private:
    void weld();
    const CutPoint& cutPoint(uint32_t cornerA, uint32_t cornerB);
    uint32_t emit(Piece& piece, VertexRef ref);
    void addTriangle(Piece& piece, size_t subMesh, VertexRef a, VertexRef b, VertexRef c);
    void splitTriangle(size_t subMesh, uint32_t c0, uint32_t c1, uint32_t c2);
    bool onPlane(uint32_t topo) const { return side_[topo] == 0; }
    Vec3 topoPosition(uint32_t topo) const { return weld_.position(topo); }
    uint32_t topoOf(VertexRef ref) { return ref.cut ? cutPoint(ref.a, ref.b).topo : weldOf_[ref.a]; }
    void cap(Piece& piece, bool facesAlongNormal);

    const MeshData& src_;
    Vec3 n_, point_;
    SliceOptions options_;
    VertexWeld weld_{1.0f};
    std::vector<uint32_t> weldOf_;                    // source vertex -> weld id
    std::vector<double> distance_;                    // weld id -> signed distance to the plane
    std::vector<int> side_;                           // weld id -> -1, 0 (on the plane), +1; cut points 0
    std::unordered_map<uint64_t, uint32_t> cutIndex_; // weld pair -> index in cuts_
    std::vector<CutPoint> cuts_;
    size_t subMeshCount_ = 0, capSubMesh_ = 0;
    Piece above_, below_;
    bool openSection_ = false;
};

void Slicer::weld() {
    Vec3 lo, hi;
    src_.bounds(lo, hi);
    float diag = (hi - lo).length();
    float tol = std::max(options_.tolerance * diag, 1e-12f);
    weld_ = VertexWeld(tol);
    weld_.reserve(src_.positions.size() + src_.positions.size() / 4);
    weldOf_.resize(src_.positions.size());
    for (size_t i = 0; i < src_.positions.size(); ++i) weldOf_[i] = weld_.add(src_.positions[i]);
    distance_.resize(weld_.size());
    side_.resize(weld_.size());
    for (uint32_t w = 0; w < weld_.size(); ++w) {
        Vec3 p = weld_.position(w);
        double d = (double(p.x) - point_.x) * n_.x + (double(p.y) - point_.y) * n_.y + (double(p.z) - point_.z) * n_.z;
        distance_[w] = d;
        side_[w] = d > tol ? 1 : (d < -tol ? -1 : 0);
    }
}

const CutPoint& Slicer::cutPoint(uint32_t cornerA, uint32_t cornerB) {
    uint32_t wa = weldOf_[cornerA], wb = weldOf_[cornerB];
    uint32_t lo = std::min(wa, wb), hi = std::max(wa, wb);
    uint64_t key = (uint64_t(lo) << 32) | hi;
    auto [it, fresh] = cutIndex_.emplace(key, uint32_t(cuts_.size()));
    if (fresh) {
        // Computed once per welded edge, so both triangles beside the edge (and
        // both sides of the cut) get the very same point.
        double t = distance_[lo] / (distance_[lo] - distance_[hi]);
        Vec3 a = weld_.position(lo), b = weld_.position(hi);
        Vec3 p{float(a.x + (double(b.x) - a.x) * t), float(a.y + (double(b.y) - a.y) * t),
               float(a.z + (double(b.z) - a.z) * t)};
        // Edges ending near one point (a plane grazing a vertex, or a previous
        // cut's sliver) give cut points that coincide: welding them makes such
        // triangles visibly collapsed, and they are dropped.
        uint32_t topo = weld_.add(p);
        if (topo == side_.size()) side_.push_back(0);
        cuts_.push_back(CutPoint{t, topo});
    }
    return cuts_[it->second];
}

uint32_t Slicer::emit(Piece& piece, VertexRef ref) {
    MeshData& m = piece.mesh;
    bool hasUv = !src_.uvs.empty(), hasColor = !src_.colors.empty(), hasNormal = !src_.normals.empty();
    if (!ref.cut) {
        uint32_t& slot = piece.sourceVertex[ref.a];
        if (slot != UINT32_MAX) return slot;
        slot = uint32_t(m.positions.size());
        // The weld representative, not the vertex's own position: seam copies
        // and cut points then agree to the bit.
        m.positions.push_back(weld_.position(weldOf_[ref.a]));
        if (hasUv) m.uvs.push_back(src_.uvs[ref.a]);
        if (hasColor) m.colors.push_back(src_.colors[ref.a]);
        if (hasNormal) m.normals.push_back(src_.normals[ref.a]);
        return slot;
    }
    // Order the corners like the cut's weld pair so `t` runs the same way.
    uint32_t a = ref.a, b = ref.b;
    if (weldOf_[a] > weldOf_[b]) std::swap(a, b);
    uint64_t key = (uint64_t(a) << 32) | b;
    auto [it, fresh] = piece.cutVertex.emplace(key, uint32_t(m.positions.size()));
    if (!fresh) return it->second;
    const CutPoint& cp = cutPoint(a, b);
    float t = float(cp.t);
    m.positions.push_back(weld_.position(cp.topo));
    if (hasUv) m.uvs.push_back(Vec2::lerp(src_.uvs[a], src_.uvs[b], t));
    if (hasColor) m.colors.push_back(ColorRgba::lerp(src_.colors[a], src_.colors[b], t));
    if (hasNormal) {
        Vec3 nrm = Vec3::lerp(src_.normals[a], src_.normals[b], t);
        m.normals.push_back(nrm.sqrLength() > 0 ? nrm.normalized() : src_.normals[a]);
    }
    return it->second;
}

void Slicer::addTriangle(Piece& piece, size_t subMesh, VertexRef a, VertexRef b, VertexRef c) {
    std::array<uint32_t, 3> topo{topoOf(a), topoOf(b), topoOf(c)};
    if (topo[0] == topo[1] || topo[1] == topo[2] || topo[2] == topo[0]) return;
    if (piece.mesh.subMeshes.empty()) piece.mesh.subMeshes.resize(subMeshCount_);
    auto& out = piece.mesh.subMeshes[subMesh];
    for (VertexRef ref : {a, b, c}) out.push_back(emit(piece, ref));
    piece.topoTris.push_back(topo);
}

void Slicer::splitTriangle(size_t subMesh, uint32_t c0, uint32_t c1, uint32_t c2) {
    uint32_t c[3] = {c0, c1, c2};
    int s[3] = {side_[weldOf_[c0]], side_[weldOf_[c1]], side_[weldOf_[c2]]};
    auto sideOf = [&](int sign) -> Piece& { return sign > 0 ? above_ : below_; };
    auto corner = [&](int k) { return VertexRef{c[k % 3], 0, false}; };
    auto cutRef = [&](int i, int j) { return VertexRef{c[i % 3], c[j % 3], true}; };

    int zeros = (s[0] == 0) + (s[1] == 0) + (s[2] == 0);
    if (zeros == 1) {
        // The plane runs from the on-plane corner to the opposite edge. Rotating
        // the corners keeps the winding.
        int r = s[0] == 0 ? 0 : (s[1] == 0 ? 1 : 2);
        VertexRef m = cutRef(r + 1, r + 2);
        addTriangle(sideOf(s[(r + 1) % 3]), subMesh, corner(r), corner(r + 1), m);
        addTriangle(sideOf(s[(r + 2) % 3]), subMesh, corner(r), m, corner(r + 2));
        return;
    }
    // One corner alone on its side: a small triangle there, a quad on the other.
    int r = s[0] != s[1] && s[0] != s[2] ? 0 : (s[1] != s[0] && s[1] != s[2] ? 1 : 2);
    VertexRef m1 = cutRef(r, r + 1), m2 = cutRef(r + 2, r);
    addTriangle(sideOf(s[r]), subMesh, corner(r), m1, m2);
    Piece& other = sideOf(s[(r + 1) % 3]);
    addTriangle(other, subMesh, m1, corner(r + 1), corner(r + 2));
    addTriangle(other, subMesh, m1, corner(r + 2), m2);
}

void Slicer::cap(Piece& piece, bool facesAlongNormal) {
    if (piece.topoTris.empty()) return;
    // Edges in the plane that the piece's triangles leave unpaired are the rim
    // of the cut. Counting opposite directions against each other also drops
    // edges where the surface merely touches the plane from one side.
    std::map<std::pair<uint32_t, uint32_t>, int> net;
    for (auto& t : piece.topoTris)
        for (int k = 0; k < 3; ++k) {
            uint32_t a = t[k], b = t[(k + 1) % 3];
            if (!onPlane(a) || !onPlane(b)) continue;
            if (a < b) ++net[{a, b}];
            else --net[{b, a}];
        }
    // The cap runs each rim edge the other way round.
    std::vector<std::pair<uint32_t, uint32_t>> rim;
    for (auto& [e, count] : net) {
        for (int k = 0; k < count; ++k) rim.push_back({e.second, e.first});
        for (int k = 0; k < -count; ++k) rim.push_back({e.first, e.second});
    }
    if (rim.empty()) return;
    std::sort(rim.begin(), rim.end());
    std::vector<bool> used(rim.size(), false);

    std::vector<std::vector<uint32_t>> loops;
    for (size_t first = 0; first < rim.size(); ++first) {
        if (used[first]) continue;
        used[first] = true;
        std::vector<uint32_t> loop{rim[first].first};
        uint32_t at = rim[first].second;
        bool closed = true;
        while (at != loop.front()) {
            auto it = std::lower_bound(rim.begin(), rim.end(), std::make_pair(at, 0u));
            size_t k = size_t(it - rim.begin());
            while (k < rim.size() && rim[k].first == at && used[k]) ++k;
            if (k == rim.size() || rim[k].first != at) {
                closed = false;
                break;
            }
            used[k] = true;
            loop.push_back(at);
            at = rim[k].second;
        }
        if (!closed) openSection_ = true;
        else if (loop.size() >= 3) loops.push_back(std::move(loop));
    }
    if (loops.empty()) return;

    // Plane coordinates with cross(u, v) == n, so counter-clockwise in (u, v)
    // faces along the normal.
    Vec3 across = std::fabs(n_.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    Vec3 u = Vec3::cross(across, n_).normalized();
    Vec3 v = Vec3::cross(n_, u);
    std::vector<Path2D> paths;
    std::vector<uint32_t> pointTopo;
    for (auto& loop : loops) {
        Path2D path;
        for (uint32_t topo : loop) {
            Vec3 d = topoPosition(topo) - point_;
            path.push_back(Vec2{Vec3::dot(d, u), Vec3::dot(d, v)});
            pointTopo.push_back(topo);
        }
        paths.push_back(std::move(path));
    }
    PolygonTriangulation tri = triangulatePathsIndexed(paths);
    if (!tri.error.empty()) return; // a section without area (a graze) needs no cap

    MeshData& m = piece.mesh;
    Vec3 facing = facesAlongNormal ? n_ : -n_;
    std::vector<uint32_t> vertexOf(tri.points.size(), UINT32_MAX);
    auto& out = m.subMeshes[capSubMesh_];
    for (size_t t = 0; t < tri.indices.size(); t += 3) {
        uint32_t corners[3] = {tri.indices[t], tri.indices[t + 1], tri.indices[t + 2]};
        if (!facesAlongNormal) std::swap(corners[1], corners[2]);
        for (uint32_t i : corners) {
            if (vertexOf[i] == UINT32_MAX) {
                vertexOf[i] = uint32_t(m.positions.size());
                Vec2 q = tri.points[i];
                // Points the tessellator added (where rims cross) lie in the plane.
                m.positions.push_back(i < pointTopo.size() ? topoPosition(pointTopo[i]) : point_ + u * q.x + v * q.y);
                if (!src_.uvs.empty()) m.uvs.push_back(q);
                if (!src_.colors.empty()) m.colors.push_back(options_.capColor);
                if (!src_.normals.empty()) m.normals.push_back(facing);
            }
            out.push_back(vertexOf[i]);
        }
    }
}

SliceResult Slicer::run() {
    SliceResult result;
    weld();
    subMeshCount_ = src_.subMeshes.size();
    above_.sourceVertex.assign(src_.positions.size(), UINT32_MAX);
    below_.sourceVertex.assign(src_.positions.size(), UINT32_MAX);
    capSubMesh_ = options_.capSubMesh >= 0 ? size_t(options_.capSubMesh) : subMeshCount_;
    subMeshCount_ = std::max(subMeshCount_, capSubMesh_ + 1);

    for (size_t s = 0; s < src_.subMeshes.size(); ++s) {
        auto& idx = src_.subMeshes[s];
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            uint32_t c0 = idx[i], c1 = idx[i + 1], c2 = idx[i + 2];
            uint32_t w0 = weldOf_[c0], w1 = weldOf_[c1], w2 = weldOf_[c2];
            if (w0 == w1 || w1 == w2 || w2 == w0) continue; // collapsed by welding
            int s0 = side_[w0], s1 = side_[w1], s2 = side_[w2];
            bool pos = s0 > 0 || s1 > 0 || s2 > 0, neg = s0 < 0 || s1 < 0 || s2 < 0;
            VertexRef a{c0, 0, false}, b{c1, 0, false}, c{c2, 0, false};
            if (pos && neg) {
                splitTriangle(s, c0, c1, c2);
            } else if (pos || neg) {
                addTriangle(pos ? above_ : below_, s, a, b, c);
            } else {
                Vec3 p0 = weld_.position(w0);
                Vec3 faceNormal = Vec3::cross(weld_.position(w1) - p0, weld_.position(w2) - p0);
                float along = Vec3::dot(faceNormal, n_);
                if (along != 0) addTriangle(along > 0 ? below_ : above_, s, a, b, c);
            }
        }
    }
    cap(above_, false);
    cap(below_, true);
    if (openSection_)
        Log::warning("slicePlane: the section through the mesh does not close (the mesh is open "
                     "there); that part of the cut is left uncapped");
    result.above = std::move(above_.mesh);
    result.below = std::move(below_.mesh);
    return result;
}

} // namespace

SliceResult slicePlane(const MeshData& mesh, Vec3 planeNormal, Vec3 planePoint, const SliceOptions& options) {
    float len = planeNormal.length();
    if (!(len > 0) || !isFinite(len) || !planePoint.isFinite()) {
        Log::error("slicePlane: the plane needs a finite point and a non-zero finite normal; nothing cut");
        return {};
    }
    if (!mesh.valid()) {
        Log::error("slicePlane: the mesh has an index out of range or a broken triple; nothing cut");
        return {};
    }
    if (!(options.tolerance >= 0) || !isFinite(options.tolerance)) {
        Log::error("slicePlane: tolerance " + std::to_string(options.tolerance) +
                   " is not a finite non-negative fraction; nothing cut");
        return {};
    }
    if (options.capSubMesh > 255) {
        Log::error("slicePlane: cap sub-mesh " + std::to_string(options.capSubMesh) +
                   " is beyond any material list; nothing cut");
        return {};
    }
    return Slicer(mesh, planeNormal / len, planePoint, options).run();
}

} // namespace sb
