/*
 * Keeps a vertex array, a vertex buffer and an index buffer on the GPU for meshes in use, and
 * hands the same entry back until its data changes. get() compares the version and counts with
 * those of the last upload and calls upload() on a difference. It also stamps the entry with the
 * frame number, which evictIdle() later measures against. Uploading, releasing and destroying all
 * make GL calls, so the owning context must be current for them, the destructor included.
 */
#include "engine/render_gl/GlMeshCache.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cstddef>

namespace sb {
namespace {

constexpr int kFloatsPerVertex = 12; // position 3, normal 3, uv 2, colour 4

} // namespace

GlMeshCache::~GlMeshCache() {
    for (auto& [mesh, e] : entries_) destroy(e);
}

void GlMeshCache::destroy(Entry& e) {
    if (e.vao) gl_.glDeleteVertexArrays(1, &e.vao);
    if (e.vbo) gl_.glDeleteBuffers(1, &e.vbo);
    if (e.ibo) gl_.glDeleteBuffers(1, &e.ibo);
    e.vao = e.vbo = e.ibo = 0;
}

const GlMeshCache::Entry& GlMeshCache::get(const MeshData& mesh, uint32_t version, uint64_t frame, int& uploads) {
    auto [it, inserted] = entries_.try_emplace(&mesh);
    Entry& e = it->second;
    size_t indexCount = 0;
    for (const auto& s : mesh.subMeshes) indexCount += s.size();
    // The counts catch a resized mesh even under an old version; an edit that keeps both counts
    // needs a new version to be seen.
    if (inserted || e.version != version || e.vertexCount != mesh.positions.size() || e.indexCount != indexCount) {
        // Recorded before upload() so that bad data counts as handled and is not checked and
        // logged again in the next frame.
        e.version = version;
        e.vertexCount = mesh.positions.size();
        e.indexCount = indexCount;
        upload(mesh, e);
        ++uploads;
    }
    e.lastUsed = frame;
    return e;
}

void GlMeshCache::upload(const MeshData& mesh, Entry& e) {
    // Stays false through the early return below; GL objects from an earlier good upload are kept
    // for the next one.
    e.usable = false;
    e.subMeshes.clear();
    if (!mesh.valid()) {
        Log::error("mesh: bad data (index out of range or per-vertex list of the wrong length), " +
                   std::to_string(mesh.positions.size()) + " vertices; not drawn");
        return;
    }
    const size_t n = mesh.positions.size();
    // Meshes without normals get smooth ones computed here, as the importer would;
    // a mesh that moves every frame (a cloth) leaves them to be made only when drawn.
    const std::vector<Vec3>* normals = &mesh.normals;
    if (mesh.normals.empty()) {
        normalScratch_.positions = mesh.positions;
        normalScratch_.subMeshes = mesh.subMeshes;
        normalScratch_.recalculateNormals();
        normals = &normalScratch_.normals;
    }
    scratch_.resize(n * kFloatsPerVertex);
    for (size_t i = 0; i < n; ++i) {
        float* v = &scratch_[i * kFloatsPerVertex];
        const Vec3 p = mesh.positions[i], nn = (*normals)[i];
        const Vec2 uv = mesh.uvs.empty() ? Vec2{} : mesh.uvs[i];
        const ColorRgba c = mesh.colors.empty() ? ColorRgba{} : mesh.colors[i];
        const float values[kFloatsPerVertex] = {p.x, p.y, p.z, nn.x, nn.y, nn.z, uv.x, uv.y, c.r, c.g, c.b, c.a};
        std::copy(values, values + kFloatsPerVertex, v);
    }
    indices_.clear();
    for (const auto& s : mesh.subMeshes) {
        // Sub-meshes lie back to back in one index buffer: sizes 6 and 3 give the ranges {0, 6}
        // and {6, 3}.
        e.subMeshes.push_back({uint32_t(indices_.size()), uint32_t(s.size())});
        indices_.insert(indices_.end(), s.begin(), s.end());
    }
    Vec3 mn, mx;
    mesh.bounds(mn, mx);
    e.boundsCenter = (mn + mx) * 0.5f;

    if (!e.vao) {
        gl_.glGenVertexArrays(1, &e.vao);
        gl_.glGenBuffers(1, &e.vbo);
        gl_.glGenBuffers(1, &e.ibo);
    }
    gl_.glBindVertexArray(e.vao);
    gl_.glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
    gl_.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(scratch_.size() * sizeof(float)), scratch_.data(), GL_STATIC_DRAW);
    // The vertex array records this binding, so it must already be bound here; drawing then needs
    // only glBindVertexArray.
    gl_.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ibo);
    gl_.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices_.size() * sizeof(uint32_t)), indices_.data(),
                     GL_STATIC_DRAW);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    const int sizes[4] = {3, 3, 2, 4};
    size_t offset = 0;
    for (GLuint a = 0; a < 4; ++a) {
        gl_.glEnableVertexAttribArray(a);
        gl_.glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offset * sizeof(float)));
        // Counted in floats: the attributes start at 0, 3, 6 and 8 within a 48-byte vertex.
        offset += size_t(sizes[a]);
    }
    gl_.glBindVertexArray(0);
    // Valid data without indices is also unusable, so it is skipped without an error.
    e.usable = !indices_.empty();
}

void GlMeshCache::release(const MeshData* mesh) {
    auto it = entries_.find(mesh);
    if (it == entries_.end()) return;
    destroy(it->second);
    entries_.erase(it);
}

void GlMeshCache::evictIdle(uint64_t frame, uint64_t maxIdle) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // With maxIdle 10, an entry last used in frame 5 survives frame 15 and goes in frame 16.
        // The subtraction is unsigned, so frame must not be behind lastUsed.
        if (frame - it->second.lastUsed > maxIdle) {
            destroy(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace sb
