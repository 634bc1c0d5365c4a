/*
 * Reads the tap records from JSON into existing structs, key by key, so a key left out leaves its
 * member as it was. The WemoObjects reader hands each part to the TransformHolder reader, which
 * uses the codecs for bool and Vec3. A value that is no object or an unknown key is reported
 * through the LoadContext.
 */
#include "minigames/misc/gravity/WemoObjects.h"

#include "engine/core/SceneObject.h"

namespace sb {

void FieldCodec<TransformHolder>::read(TransformHolder& v, const nlohmann::json& j, LoadContext& c) {
    if (!j.is_object()) {
        c.error("expected {\"inUse\", \"startVector\", \"endVector\"}");
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        // The scope lasts for one key, so errors raised while reading its value fall under that
        // key.
        LoadContext::PathScope s(c, it.key());
        if (it.key() == "inUse") FieldCodec<bool>::read(v.inUse, it.value(), c);
        else if (it.key() == "startVector") FieldCodec<Vec3>::read(v.startVector, it.value(), c);
        else if (it.key() == "endVector") FieldCodec<Vec3>::read(v.endVector, it.value(), c);
        else c.error("unknown field of TransformHolder");
    }
}

void FieldCodec<WemoObjects>::read(WemoObjects& v, const nlohmann::json& j, LoadContext& c) {
    if (!j.is_object()) {
        c.error("expected {\"obj\", \"positions\", \"rotations\", \"scales\"}");
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        LoadContext::PathScope s(c, it.key());
        if (it.key() == "obj") FieldCodec<Ref<SceneObject>>::read(v.obj, it.value(), c);
        else if (it.key() == "positions") FieldCodec<TransformHolder>::read(v.positions, it.value(), c);
        else if (it.key() == "rotations") FieldCodec<TransformHolder>::read(v.rotations, it.value(), c);
        else if (it.key() == "scales") FieldCodec<TransformHolder>::read(v.scales, it.value(), c);
        else c.error("unknown field of WemoObjects");
    }
}

void FieldCodec<WemoObjects>::copy(WemoObjects& d, const WemoObjects& s, const CopyContext& cc) {
    // The plain assignment must come first: it copies obj as well, and after copyField it would
    // overwrite the reference made for this copy.
    d = s;
    copyField(d.obj, s.obj, cc);
}

} // namespace sb
