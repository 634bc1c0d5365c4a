// Internal to the GL back end: meshes uploaded once and kept while in use,
// keyed by their MeshData address and version. A new version (or a changed
// vertex or index count) uploads again; entries unused for a while are freed.
#pragma once

#include "engine/core/Math.h"
#include "engine/draw/MeshData.h"
#include "engine/render_gl/GlFunctions.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace sb {

class GlMeshCache {
public:
    struct Range {
        uint32_t first = 0; // index offset into the element buffer
        uint32_t count = 0;
    };
    struct Entry {
        GLuint vao = 0, vbo = 0, ibo = 0;
        uint32_t version = 0;
        size_t vertexCount = 0, indexCount = 0;
        std::vector<Range> subMeshes;
        Vec3 boundsCenter;
        uint64_t lastUsed = 0;
        bool usable = false; // false: the data was bad and has been reported
    };

    explicit GlMeshCache(const GlFunctions& gl) : gl_(gl) {}
    ~GlMeshCache();
    GlMeshCache(const GlMeshCache&) = delete;
    GlMeshCache& operator=(const GlMeshCache&) = delete;

    // The uploaded mesh, uploading it first when it is new or changed; counts
    // uploads in `uploads`. Bad data is logged once per version and gives an
    // entry that is not usable.
    const Entry& get(const MeshData& mesh, uint32_t version, uint64_t frame, int& uploads);
    void release(const MeshData* mesh);
    // Frees entries not drawn in the last `maxIdle` frames.
    void evictIdle(uint64_t frame, uint64_t maxIdle);
    size_t size() const { return entries_.size(); }

private:
    void upload(const MeshData& mesh, Entry& e);
    void destroy(Entry& e);

    const GlFunctions& gl_;
    std::unordered_map<const MeshData*, Entry> entries_;
    std::vector<float> scratch_;
    std::vector<uint32_t> indices_;
    MeshData normalScratch_; // a mesh without normals gets them here (storage kept between uploads)
};

} // namespace sb
