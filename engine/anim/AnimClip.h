// An animation clip: keyed curves over the clip's seconds on the transforms of an
// object tree and on material values, plus named events at clip times.
//
// Scene data (inline in an AnimController's "clips" or in an AnimLibrary file):
//   {"name": "Lid_Open", "length": 0.5, "loop": false,
//    "curves": [
//      {"path": "Lid", "property": "position.y", "curve": [[0, 0], [0.5, 1]]},
//      {"path": "Lid", "property": "rotation.x", "curve": [[0, 0], [0.5, 90]]},
//      {"material": "_BaseColor", "channel": "a", "curve": [[0, 1], [0.5, 0]]},
//      {"path": "Glow", "material": "_EmissionStrength", "curve": [[0, 0], [0.5, 2]]}],
//    "events": [{"time": 0.25, "op": "PlayClick", "arg": 1}]}
// "path" names a descendant of the controller's object by child names ("Arm/Hand");
// absent or "" is the object itself. Transform properties are "position.x|y|z",
// "rotation.x|y|z" (local Euler degrees) and "scale.x|y|z". A material value is a
// colour channel ("channel": "r", "g", "b" or "a") or, without a channel, a float.
// "length" 0 (the default) means up to the last key or event.
#pragma once

#include "engine/anim/Curve.h"

#include <string>
#include <vector>

namespace sb {

enum class AnimTarget : uint8_t { Position, Rotation, Scale, Material };

// One animated value.
struct AnimCurveBinding {
    std::string path; // descendant path from the controller's object; "" for itself
    AnimTarget target = AnimTarget::Position;
    int component = 0;    // x, y, z = 0, 1, 2; colour r, g, b, a = 0..3; -1 a float property
    std::string material; // material property name when target is Material
    Curve curve;          // value over the clip's seconds
};

// A named operation called on the behaviours of the controller's object when the
// clip's playback reaches `time` (seconds).
struct AnimEvent {
    float time = 0;
    std::string op;
    Arg arg; // none, bool, int, float, text or Vec3, converted to the operation's argument
};

struct AnimClip {
    std::string name;
    float length = 0; // seconds; 0 means up to the last key or event
    bool loop = false;
    std::vector<AnimCurveBinding> curves;
    std::vector<AnimEvent> events; // kept in time order

    // `length`, or the time of the last key or event when `length` is 0.
    float duration() const;
};

template <>
struct FieldCodec<AnimCurveBinding> {
    static constexpr const char* name = "animation curve";
    static void read(AnimCurveBinding& v, const nlohmann::json& j, LoadContext& c);
};
template <>
struct FieldCodec<AnimEvent> {
    static constexpr const char* name = "animation event";
    static void read(AnimEvent& v, const nlohmann::json& j, LoadContext& c);
};
template <>
struct FieldCodec<AnimClip> {
    static constexpr const char* name = "animation clip";
    static void read(AnimClip& v, const nlohmann::json& j, LoadContext& c);
};

} // namespace sb
