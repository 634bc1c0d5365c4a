// The compiled form of an AnimController's definition, shared by the files that
// build and run it. Private to the animation library.
#pragma once

#include "engine/anim/AnimController.h"
#include "engine/core/SceneTransform.h"

#include <string>
#include <string_view>
#include <vector>

namespace sb {

// Transform values of one target: position x, y, z, then rotation, then scale.
constexpr int kAnimPosition = 0, kAnimRotation = 3, kAnimScale = 6;

struct AnimController::Runtime {
    struct Param {
        std::string name;
        AnimParamType type;
        bool value;
    };
    struct Condition {
        int param;
        bool is;
    };
    struct Transition {
        int target; // state index
        int condBegin, condEnd;
        bool hasExitTime;
        float exitTime;
        float offset;
        bool toSelf;
    };
    struct Binding {
        int target;   // index into targets
        int value;    // 0..8 transform value, -1 material
        int material; // slot in `materials`, -1 when not a material or its object is missing
        const Curve* curve;
    };
    struct Event {
        const AnimEvent* src;
        bool reported = false;
    };
    struct Clip {
        AnimClip def;
        float length = 0;
        std::vector<Binding> bindings;
        std::vector<Event> events;
    };
    struct State {
        std::string name;
        int clip; // -1: none
        float speed;
        int transBegin = 0, transEnd = 0;
    };
    struct Layer {
        std::string name;
        int stateBegin, stateEnd;
        int defaultState;
        int anyBegin = 0, anyEnd = 0;
        int current;
        double time = 0;       // seconds in the current state
        bool inclusive = true; // the next advance also fires events at its start time
        unsigned serial = 0;   // bumped on every state entry
    };
    struct Target {
        std::string path;
        Ref<SceneTransform> transform;
        float values[9] = {};
        unsigned mask = 0;
        Vec3 lastEuler;
        Quat lastRotation;
        bool hasLast = false;
    };

    std::vector<Param> params;
    std::vector<Condition> conditions;
    std::vector<Transition> transitions;
    std::vector<Clip> clips;
    std::vector<State> states;
    std::vector<Layer> layers;
    std::vector<Target> targets;
    MaterialOverrides materials;
    std::vector<unsigned> materialStamp;
    std::vector<int> materialWritten; // slots written by this pose; capacity reserved at build
    unsigned poseStamp = 0;
    std::vector<std::string> warned;
    bool poseDirty = true;

    float stateLength(int s) const {
        int c = states[size_t(s)].clip;
        float len = c >= 0 ? clips[size_t(c)].length : 0.0f;
        return len > 0 ? len : 1.0f;
    }
    bool stateLoops(int s) const {
        int c = states[size_t(s)].clip;
        return c >= 0 && clips[size_t(c)].def.loop && clips[size_t(c)].length > 0;
    }
    int findParam(std::string_view name) const {
        for (size_t i = 0; i < params.size(); ++i)
            if (params[i].name == name) return int(i);
        return -1;
    }
    int findState(const Layer& l, std::string_view name) const {
        for (int s = l.stateBegin; s < l.stateEnd; ++s)
            if (states[size_t(s)].name == name) return s;
        return -1;
    }
};

} // namespace sb
