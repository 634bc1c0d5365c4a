#include "engine/geometry/Triangulate.h"

#include "engine/core/Log.h"

#include <GL/glu.h>

#include <cstring>
#include <cmath>
#include <deque>
#include <unordered_map>

namespace sb {
namespace {

// GLU hands back the per-vertex pointer we give it; the record must stay put
// until the polygon ends, hence the deque.
struct TessVertex {
    GLdouble xyz[3];
    uint32_t index;
};

struct TessState {
    std::deque<TessVertex> vertices;
    std::vector<Vec2>* points = nullptr;
    std::vector<uint32_t> indices;
    GLenum error = 0;
};

void GLAPIENTRY onBegin(GLenum, void*) {}
// Having an edge-flag callback makes GLU emit independent triangles only (no fans
// or strips), which is what we turn into index triples.
void GLAPIENTRY onEdgeFlag(GLboolean, void*) {}

void GLAPIENTRY onVertex(void* vertex, void* polygon) {
    static_cast<TessState*>(polygon)->indices.push_back(static_cast<TessVertex*>(vertex)->index);
}

bool samePoint(const GLdouble a[3], const GLdouble b[3]) {
    double tol = 1e-12 * (1.0 + std::fabs(a[0]) + std::fabs(a[1]));
    return std::fabs(a[0] - b[0]) <= tol && std::fabs(a[1] - b[1]) <= tol;
}

void GLAPIENTRY onCombine(GLdouble coords[3], void* sources[4], GLfloat weights[4], void** out, void* polygon) {
    auto* state = static_cast<TessState*>(polygon);
    // GLU also "combines" vertices that merely coincide; keep the original index
    // then, so callers can map the result back onto their own vertices.
    for (int i = 0; i < 4; ++i) {
        auto* src = static_cast<TessVertex*>(sources[i]);
        if (src && weights[i] > 0 && samePoint(src->xyz, coords)) {
            *out = src;
            return;
        }
    }
    TessVertex v{{coords[0], coords[1], 0.0}, uint32_t(state->points->size())};
    state->points->push_back(Vec2{float(coords[0]), float(coords[1])});
    state->vertices.push_back(v);
    *out = &state->vertices.back();
}

void GLAPIENTRY onError(GLenum error, void* polygon) {
    auto* state = static_cast<TessState*>(polygon);
    if (!state->error) state->error = error;
}

template <typename Fn>
_GLUfuncptr callback(Fn fn) {
    return reinterpret_cast<_GLUfuncptr>(fn);
}

// A float's bits (std::bit_cast is missing from the browser build's libc++).
uint32_t floatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

uint64_t pointKey(Vec2 p) {
    // +0.0f folds -0 onto 0 so both spellings of the same point match.
    return (uint64_t(floatBits(p.x + 0.0f)) << 32) | floatBits(p.y + 0.0f);
}

double triangleArea2(Vec2 a, Vec2 b, Vec2 c) {
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y);
}

} // namespace

PolygonTriangulation triangulatePathsIndexed(const std::vector<Path2D>& paths) {
    PolygonTriangulation result;
    size_t total = 0;
    bool anyUsable = false;
    for (auto& path : paths) {
        total += path.size();
        anyUsable = anyUsable || path.size() >= 3;
    }
    result.points.reserve(total);
    for (auto& path : paths) result.points.insert(result.points.end(), path.begin(), path.end());
    if (!pathsFinite(paths)) {
        result.error = "shape has a non-finite coordinate";
        return result;
    }
    if (!anyUsable) {
        result.error = "shape has no path of 3 or more points";
        return result;
    }

    TessState state;
    state.points = &result.points;
    GLUtesselator* tess = gluNewTess();
    if (!tess) {
        result.error = "could not create a tessellator";
        return result;
    }
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, callback(&onBegin));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, callback(&onEdgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, callback(&onVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, callback(&onCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, callback(&onError));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    // A fixed normal keeps GLU from guessing the plane (it guesses badly for
    // nearly collinear input) and fixes the output orientation.
    gluTessNormal(tess, 0, 0, 1);

    gluTessBeginPolygon(tess, &state);
    uint32_t next = 0;
    for (auto& path : paths) {
        if (path.size() < 3) {
            next += uint32_t(path.size());
            continue;
        }
        gluTessBeginContour(tess);
        for (Vec2 p : path) {
            state.vertices.push_back(TessVertex{{p.x, p.y, 0.0}, next++});
            gluTessVertex(tess, state.vertices.back().xyz, &state.vertices.back());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);

    if (state.error) {
        result.error = std::string("tessellator error: ") + reinterpret_cast<const char*>(gluErrorString(state.error));
        return result;
    }

    // Fold coincident points onto the first one at that position, so triangles
    // that touch there share an index.
    std::vector<uint32_t> canonical(result.points.size());
    std::unordered_map<uint64_t, uint32_t> firstAt;
    firstAt.reserve(result.points.size());
    for (uint32_t i = 0; i < result.points.size(); ++i)
        canonical[i] = firstAt.emplace(pointKey(result.points[i]), i).first->second;

    double area2 = 0;
    Vec2 lo = result.points[0], hi = result.points[0];
    for (Vec2 p : result.points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    auto& out = result.indices;
    out.reserve(state.indices.size());
    for (size_t i = 0; i + 2 < state.indices.size(); i += 3) {
        uint32_t a = canonical[state.indices[i]], b = canonical[state.indices[i + 1]],
                 c = canonical[state.indices[i + 2]];
        if (a == b || b == c || c == a) continue;
        out.insert(out.end(), {a, b, c});
        area2 += triangleArea2(result.points[a], result.points[b], result.points[c]);
    }
    // GLU keeps one orientation for the whole output; make it counter-clockwise.
    // (Deciding per triangle would flip slivers at random and break shared edges.)
    if (area2 < 0) {
        for (size_t i = 0; i < out.size(); i += 3) std::swap(out[i + 1], out[i + 2]);
        area2 = -area2;
    }
    double extent = double(hi.x - lo.x) + double(hi.y - lo.y);
    if (out.empty() || area2 <= 1e-12 * extent * extent) {
        out.clear();
        result.error = "shape has zero area";
    }
    return result;
}

MeshData triangulatePaths(const std::vector<Path2D>& paths, const TriangulateOptions& options) {
    return triangulatedMesh(paths, triangulatePathsIndexed(paths), options);
}

MeshData triangulatedMesh(const std::vector<Path2D>& paths, const PolygonTriangulation& tri,
                          const TriangulateOptions& options) {
    MeshData mesh;
    if (!tri.error.empty()) {
        Log::error("triangulatePaths: " + tri.error + "; no mesh made");
        return mesh;
    }
    int skipped = 0;
    for (auto& path : paths) skipped += path.size() < 3 ? 1 : 0;
    if (skipped > 0)
        Log::warning("triangulatePaths: skipped " + std::to_string(skipped) + " path(s) with fewer than 3 points");

    // Only the points that triangles use become vertices.
    std::vector<uint32_t> remap(tri.points.size(), UINT32_MAX);
    std::vector<uint32_t> indices;
    indices.reserve(tri.indices.size());
    for (size_t i = 0; i < tri.indices.size(); i += 3) {
        // Swap to clockwise in XY so the face points at -Z.
        for (uint32_t src : {tri.indices[i], tri.indices[i + 2], tri.indices[i + 1]}) {
            if (remap[src] == UINT32_MAX) {
                remap[src] = uint32_t(mesh.positions.size());
                mesh.positions.push_back(Vec3{tri.points[src].x, tri.points[src].y, 0});
            }
            indices.push_back(remap[src]);
        }
    }
    mesh.subMeshes.push_back(std::move(indices));

    if (options.uvsFromBounds) {
        Vec3 lo, hi;
        mesh.bounds(lo, hi);
        float w = hi.x - lo.x, h = hi.y - lo.y;
        mesh.uvs.reserve(mesh.positions.size());
        for (Vec3 p : mesh.positions)
            mesh.uvs.push_back(Vec2{w > 0 ? (p.x - lo.x) / w : 0.0f, h > 0 ? (p.y - lo.y) / h : 0.0f});
    }
    if (options.normals) mesh.normals.assign(mesh.positions.size(), Vec3{0, 0, -1});
    return mesh;
}

} // namespace sb
