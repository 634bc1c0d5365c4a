/*
 * Keeps the public `builtin` field, the mesh shown and its version in step. The field can be
 * written from outside without a call, so readers go through sync(), which compares it with
 * `applied_` and fetches the built-in mesh when they differ. The setters write both together, so a
 * later sync() leaves their mesh in place.
 */
#include "engine/render/MeshFilterRef.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderSystem.h"

namespace sb {

SB_REGISTER(MeshFilterRef, Behaviour) {
    t.field("mesh", &MeshFilterRef::builtin, "scene key \"mesh\"; changing it shows that built-in mesh");
}

void MeshFilterRef::sync() const {
    if (builtin == applied_) return;
    applied_ = builtin;
    shown_ = builtinMesh(builtin);
    version_ = shown_ ? builtinMeshVersion(builtin) : 0;
}

const MeshData* MeshFilterRef::meshData() const {
    sync();
    return shown_.get();
}

uint32_t MeshFilterRef::version() const {
    sync();
    return version_;
}

void MeshFilterRef::setMesh(const MeshData& mesh) {
    if (!own_) own_ = std::make_shared<MeshData>();
    *own_ = mesh;
    builtin = applied_ = BuiltinMesh::None;
    shown_ = own_;
    version_ = newMeshVersion();
}

void MeshFilterRef::setMesh(MeshData&& mesh) {
    if (!own_) own_ = std::make_shared<MeshData>();
    *own_ = std::move(mesh);
    builtin = applied_ = BuiltinMesh::None;
    shown_ = own_;
    version_ = newMeshVersion();
}

MeshData& MeshFilterRef::editMesh() {
    // Applies a pending change of `builtin` first; otherwise the copy below would be taken from
    // the mesh shown before it.
    sync();
    if (!own_) own_ = std::make_shared<MeshData>();
    // When the own mesh is already shown its contents stay; with nothing shown, leftovers of an
    // earlier setMesh() are emptied out.
    if (shown_ != own_) {
        if (shown_) *own_ = *shown_;
        else *own_ = MeshData{};
    }
    builtin = applied_ = BuiltinMesh::None;
    shown_ = own_;
    version_ = newMeshVersion();
    return *own_;
}

void MeshFilterRef::shareMesh(std::shared_ptr<const MeshData> mesh) {
    builtin = applied_ = BuiltinMesh::None;
    shown_ = std::move(mesh);
    version_ = shown_ ? newMeshVersion() : 0;
}

void MeshFilterRef::markChanged() {
    sync();
    if (shown_) version_ = newMeshVersion();
}

void MeshFilterRef::setBuiltin(BuiltinMesh kind) {
    builtin = applied_ = kind;
    shown_ = builtinMesh(kind);
    version_ = shown_ ? builtinMeshVersion(kind) : 0;
}

void MeshFilterRef::onDestroy() {
    // The holder's own mesh goes away with it; built-in and shared ones stay.
    if (!own_) return;
    // Without a scene or an engine there is no RenderSystem to tell.
    Scene* s = object().scene();
    if (!s || !s->hasEngine()) return;
    if (RenderSystem* rs = s->engine().system<RenderSystem>()) rs->releaseMesh(own_.get());
}

} // namespace sb
