/*
 * Manages a renderer's material slots, where `material` is what gets drawn and `owned` keeps
 * inline materials and private copies alive. material() swaps a slot's entry for a copy and flags
 * it in `own_`; setSharedMaterial() clears both. `own_` may be shorter than `materials`, and an
 * index past its end counts as not owned.
 */
#include "engine/render/RendererRef.h"

namespace sb {

SB_REGISTER(RendererRef, Behaviour) {
    t.field("materials", &RendererRef::materials, "one per sub-mesh; edit through the calls below");
}

void FieldCodec<MaterialSlot>::read(MaterialSlot& v, const nlohmann::json& j, LoadContext& c) {
    v = MaterialSlot{};
    if (j.is_null()) return;
    if (j.is_object() && !j.contains("asset")) {
        auto made = std::make_shared<MaterialRef>();
        readMaterialFields(*made, j, c);
        // The reference is taken before the move, which leaves `made` null.
        v.material = Ref<MaterialRef>(made.get());
        v.owned = std::move(made);
        return;
    }
    FieldCodec<Ref<MaterialRef>>::read(v.material, j, c);
}

MaterialRef* RendererRef::sharedMaterial(int index) const {
    if (index < 0 || index >= int(materials.size())) return nullptr;
    return materials[size_t(index)].material.get();
}

void RendererRef::setSharedMaterial(int index, MaterialRef* material) {
    if (index < 0) return;
    if (index >= int(materials.size())) materials.resize(size_t(index) + 1);
    MaterialSlot& s = materials[size_t(index)];
    s.material = Ref<MaterialRef>(material);
    s.owned.reset();
    if (size_t(index) < own_.size()) own_[size_t(index)] = false;
}

MaterialRef* RendererRef::material(int index) {
    MaterialRef* original = sharedMaterial(index);
    if (!original) return nullptr;
    // An inline material has `owned` set but no flag, so it is still copied: copies of this
    // renderer may share it.
    if (hasOwnMaterial(index)) return original;
    auto copy = std::make_shared<MaterialRef>(*original);
    MaterialSlot& s = materials[size_t(index)];
    s.material = Ref<MaterialRef>(copy.get());
    s.owned = std::move(copy);
    if (own_.size() < materials.size()) own_.resize(materials.size(), false);
    own_[size_t(index)] = true;
    return s.material.get();
}

bool RendererRef::hasOwnMaterial(int index) const {
    return index >= 0 && size_t(index) < own_.size() && own_[size_t(index)] &&
           materials[size_t(index)].material.get() != nullptr;
}

} // namespace sb
