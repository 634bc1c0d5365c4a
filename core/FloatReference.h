// A float that is either a constant of its own or a shared FloatVariable,
// embedded in a behaviour's data as {"useConstant": b, "ConstantValue": f,
// "Variable": {"asset": path}}.
#pragma once

#include "core/FloatVariable.h"

namespace sb {

struct FloatReference {
    bool useConstant = true;     // read the constant instead of the shared variable
    float ConstantValue = 0;     // used when useConstant is true
    Ref<FloatVariable> Variable; // used when useConstant is false

    // Without a variable to use, reads give 0 and writes are dropped, with one error line each.
    float value() const;
    void setValue(float v);
};

template <>
struct FieldCodec<FloatReference> {
    static constexpr const char* name = "FloatReference";
    static void read(FloatReference& r, const nlohmann::json& j, LoadContext& c);
};

} // namespace sb
