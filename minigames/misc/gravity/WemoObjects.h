// The records of the gravity level's tap: one placement part (TransformHolder)
// and one object with its three parts (WemoObjects), set in scene data as
//   {"obj": 12, "positions": {"inUse": true, "endVector": [0, 1, 0]},
//    "rotations": {"inUse": false}, "scales": {"inUse": false}}
// A part left out keeps its defaults (not in use).
#pragma once

#include "engine/core/Reflection.h"

namespace sb {

struct TransformHolder {
    bool inUse = false; // applied on a tap
    Vec3 startVector;   // the placement before the tap; kept for designers, not read
    Vec3 endVector;     // the value a tap applies
};

struct WemoObjects {
    Ref<SceneObject> obj;      // the object moved
    TransformHolder positions; // local position
    TransformHolder rotations; // local rotation, Euler angles in degrees
    TransformHolder scales;    // local scale
};

template <>
struct FieldCodec<TransformHolder> {
    static constexpr const char* name = "TransformHolder";
    static void read(TransformHolder& v, const nlohmann::json& j, LoadContext& c);
};

template <>
struct FieldCodec<WemoObjects> {
    static constexpr const char* name = "WemoObjects";
    static void read(WemoObjects& v, const nlohmann::json& j, LoadContext& c);
    static void copy(WemoObjects& d, const WemoObjects& s, const CopyContext& cc);
};

} // namespace sb
