/*
 * Reads and writes a float through one switch, useConstant, which picks the embedded constant or
 * the shared variable, and loads all three members from JSON. A write through the variable is seen
 * by its other holders, while a write to the constant stays in this reference.
 */
#include "core/FloatReference.h"

#include "engine/core/Log.h"

namespace sb {

float FloatReference::value() const {
    if (useConstant) return ConstantValue;
    if (FloatVariable* v = Variable.get()) return v->Value;
    Log::error("FloatReference: useConstant is false but no Variable is set; reading 0");
    return 0;
}

void FloatReference::setValue(float v) {
    if (useConstant) {
        ConstantValue = v;
        return;
    }
    if (FloatVariable* var = Variable.get()) var->Value = v;
    else Log::error("FloatReference: useConstant is false but no Variable is set; the write is dropped");
}

// Keys missing from the object leave their members as they were, and a value that is no object
// changes nothing.
void FieldCodec<FloatReference>::read(FloatReference& r, const nlohmann::json& j, LoadContext& c) {
    if (!j.is_object()) {
        c.error("expected {\"useConstant\", \"ConstantValue\", \"Variable\"}");
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        // Adds the key to the load path while its value is read, so an error can name the field.
        LoadContext::PathScope s(c, it.key());
        if (it.key() == "useConstant") FieldCodec<bool>::read(r.useConstant, it.value(), c);
        else if (it.key() == "ConstantValue") FieldCodec<float>::read(r.ConstantValue, it.value(), c);
        else if (it.key() == "Variable") FieldCodec<Ref<FloatVariable>>::read(r.Variable, it.value(), c);
        else c.error("unknown field of FloatReference");
    }
}

} // namespace sb
