// Draws the mesh of the MeshFilterRef on its object with its materials, one
// per sub-mesh (sub-meshes beyond the list take the last material; an empty
// entry, or no material at all, draws plain white and lit). Drawn while enabled
// and its object is active together with all its ancestors. Animated material
// values of an AnimController on the object or above it are applied on top of
// the materials when drawing, without changing them.
//
// On an object with a ParticleEmitter and no MeshFilterRef it is the
// particles' renderer instead: while it is disabled no particle is drawn, and
// its first material's main texture and "_BaseColor" tint every particle.
//
// Scene data: {"type": "RendererRef", "enabled": true, "fields": {"materials": [
//     {"asset": "materials/Wall.json"},                      shared material file
//     {"colors": {"_BaseColor": [1, 0, 0, 0.5]}, "transparent": true}]}}   inline
#pragma once

#include "engine/render/MaterialRef.h"
#include "engine/render/RenderComponent.h"

#include <memory>
#include <vector>

namespace sb {

// One entry of a renderer's material list: a material file shared by the whole
// run, or an inline material shared by the renderer and its copies.
struct MaterialSlot {
    Ref<MaterialRef> material;          // the material drawn
    std::shared_ptr<MaterialRef> owned; // keeps an inline material or an own copy alive
};

template <>
struct FieldCodec<MaterialSlot> {
    static constexpr const char* name = "material";
    static void read(MaterialSlot& v, const nlohmann::json& j, LoadContext& c);
};

class RendererRef : public RenderComponent {
public:
    std::vector<MaterialSlot> materials; // one per sub-mesh; edit through the calls below

    RendererRef() : RenderComponent(Kind::Renderer) {}

    int materialCount() const { return int(materials.size()); }
    // The material drawn at `index` (null when out of range): shared with every
    // other holder, unless this renderer asked for its own copy.
    MaterialRef* sharedMaterial(int index = 0) const;
    // Puts `material` (shared, not copied) at `index`, growing the list as
    // needed; an own copy held there is dropped.
    void setSharedMaterial(int index, MaterialRef* material);
    void setSharedMaterial(MaterialRef* material) { setSharedMaterial(0, material); }
    // This renderer's own copy of the material at `index`, made from it on the
    // first call; changing it changes this renderer only, and the renderers
    // sharing the original keep it untouched. Null when out of range or empty.
    MaterialRef* material(int index = 0);
    // Whether material(index) has made a copy that this renderer holds.
    bool hasOwnMaterial(int index) const;

private:
    std::vector<bool> own_; // per slot: an own copy made by material(); not copied with templates
};

} // namespace sb
