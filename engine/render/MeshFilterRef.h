// The mesh an object shows: a built-in one named in scene data ("box",
// "sphere", "capsule", "cylinder", "plane", "quad"), or a MeshData given at
// run time. The RendererRef on the same object draws it with its materials,
// one per sub-mesh. Every change gives the mesh a new version, which tells the
// drawing back end to send it again.
//
// Scene data: {"type": "MeshFilterRef", "fields": {"mesh": "sphere"}}
#pragma once

#include "engine/render/BuiltinMeshes.h"
#include "engine/render/RenderComponent.h"

#include <memory>

namespace sb {

class MeshFilterRef : public RenderComponent {
public:
    BuiltinMesh builtin = BuiltinMesh::None; // scene key "mesh"; changing it shows that built-in mesh

    MeshFilterRef() : RenderComponent(Kind::MeshFilter) {}

    // Gives the drawing back end the chance to free the mesh's upload.
    void onDestroy() override;

    // The mesh shown now, or null for none. Valid until the next change.
    const MeshData* meshData() const;
    // Changes on every edit; 0 while no mesh is shown.
    uint32_t version() const;

    // Shows a copy of `mesh` in this holder's own storage (its capacity is
    // reused, so refilling it each frame does not allocate once grown).
    void setMesh(const MeshData& mesh);
    void setMesh(MeshData&& mesh);
    // The holder's own mesh, for editing in place: a built-in or shared mesh is
    // copied first. Counts as a change; call it again (or markChanged) for
    // every later change, since edits themselves are not seen.
    MeshData& editMesh();
    // Shows a mesh owned elsewhere (several holders may share it). After
    // changing it, call markChanged() on each holder that shows it.
    void shareMesh(std::shared_ptr<const MeshData> mesh);
    void markChanged();
    // Back to a built-in mesh (None shows nothing).
    void setBuiltin(BuiltinMesh kind);

private:
    void sync() const;

    mutable BuiltinMesh applied_ = BuiltinMesh::None;
    mutable std::shared_ptr<const MeshData> shown_;
    mutable uint32_t version_ = 0;
    std::shared_ptr<MeshData> own_;
};

} // namespace sb
