// The parts of an animation state machine as they appear in scene data: named
// parameters, layers of named states (each playing a clip), and transitions
// between states on parameters or at the end of a state.
//
//   "parameters": [{"name": "Falling", "type": "bool", "default": false},
//                  {"name": "StartRace", "type": "trigger"}],
//   "layers": [{"name": "Base", "default": "Idle",
//               "states": [
//                 {"name": "Idle", "clip": "Swim_Idle",
//                  "transitions": [{"to": "Swim", "conditions": [{"param": "StartRace"}]}]},
//                 {"name": "Swim", "clip": "Swim_Loop", "speed": 1.5,
//                  "transitions": [{"to": "Fall", "conditions": [{"param": "Falling", "is": true}]}]},
//                 {"name": "Fall", "clip": "Swim_Fall",
//                  "transitions": [{"to": "Swim", "exitTime": 1}]}],
//               "anyState": [{"to": "Drown", "conditions": [{"param": "Drown"}]}]}]
//
// A transition fires when all its conditions hold and, with an "exitTime" (a
// normalised time of the source state: 1 = its end), once that time is reached.
// A condition on a bool compares it with "is" (true by default); a condition on a
// trigger needs it set, and firing consumes it. "offset" is the normalised time the
// target state starts at. Any-state transitions are tried before the current
// state's own and never re-enter the current state unless "toSelf" is true.
#pragma once

#include "engine/core/Reflection.h"

#include <array>
#include <string>
#include <vector>

namespace sb {

enum class AnimParamType { Bool, Trigger };

inline const std::array<const char*, 2>& enumNames(AnimParamType) {
    static const std::array<const char*, 2> names{"bool", "trigger"};
    return names;
}

struct AnimParameter {
    std::string name;
    AnimParamType type = AnimParamType::Bool;
    bool defaultValue = false; // bools only
};

struct AnimCondition {
    std::string param;
    bool is = true; // the value a bool must have; triggers must be set
};

struct AnimTransition {
    std::string to;
    std::vector<AnimCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;  // normalised time of the source state
    float offset = 0;    // normalised time the target starts at
    bool toSelf = false; // any-state transitions only: may restart the current state
};

struct AnimState {
    std::string name;
    std::string clip; // clip name; "" plays nothing (the state then lasts one second)
    float speed = 1;  // multiplies the controller's speed; negative counts as 0
    std::vector<AnimTransition> transitions;
};

struct AnimLayer {
    std::string name;
    std::string defaultState; // "" takes the first state
    std::vector<AnimState> states;
    std::vector<AnimTransition> anyState;
};

template <>
struct FieldCodec<AnimParameter> {
    static constexpr const char* name = "animation parameter";
    static void read(AnimParameter& v, const nlohmann::json& j, LoadContext& c);
};
template <>
struct FieldCodec<AnimCondition> {
    static constexpr const char* name = "animation condition";
    static void read(AnimCondition& v, const nlohmann::json& j, LoadContext& c);
};
template <>
struct FieldCodec<AnimTransition> {
    static constexpr const char* name = "animation transition";
    static void read(AnimTransition& v, const nlohmann::json& j, LoadContext& c);
};
template <>
struct FieldCodec<AnimState> {
    static constexpr const char* name = "animation state";
    static void read(AnimState& v, const nlohmann::json& j, LoadContext& c);
};
template <>
struct FieldCodec<AnimLayer> {
    static constexpr const char* name = "animation layer";
    static void read(AnimLayer& v, const nlohmann::json& j, LoadContext& c);
};

} // namespace sb
