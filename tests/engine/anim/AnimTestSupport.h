// Builders shared by the animation tests: definitions made in code read like the
// scene data they stand for.
#pragma once

#include "engine/anim/AnimController.h"
#include "engine/core/Behaviour.h"

#include <string>
#include <vector>

namespace sb::test {

// Strings and curves arrive by value and are moved into the binding, so callers can pass
// temporaries cheaply. The material name keeps its default, since a transform is addressed by
// target and component alone.
inline AnimCurveBinding transformCurve(std::string path, AnimTarget target, int component, Curve curve) {
    AnimCurveBinding b;
    b.path = std::move(path);
    b.target = target;
    b.component = component;
    b.curve = std::move(curve);
    return b;
}

// The target is fixed to Material, the property name goes into the material field, and the colour
// or vector channel shares the component field that transform curves use.
inline AnimCurveBinding materialCurve(std::string path, std::string property, int channel, Curve curve) {
    AnimCurveBinding b;
    b.path = std::move(path);
    b.target = AnimTarget::Material;
    b.component = channel;
    b.material = std::move(property);
    b.curve = std::move(curve);
    return b;
}

// The length is stored as given, never worked out from the curves or events, so a test can place
// keys or events before, at or beyond the end.
inline AnimClip clip(std::string name, float length, bool loop, std::vector<AnimCurveBinding> curves = {},
                     std::vector<AnimEvent> events = {}) {
    AnimClip c;
    c.name = std::move(name);
    c.length = length;
    c.loop = loop;
    c.curves = std::move(curves);
    c.events = std::move(events);
    return c;
}

// Sets no exit time: hasExitTime keeps the default of AnimTransition.
inline AnimTransition when(std::string to, std::vector<AnimCondition> conditions) {
    AnimTransition t;
    t.to = std::move(to);
    t.conditions = std::move(conditions);
    return t;
}

// Builds on when(), so any conditions are kept beside the exit time. With the default empty list,
// the exit time is the one requirement set here.
inline AnimTransition atExit(std::string to, float exitTime, std::vector<AnimCondition> conditions = {}) {
    AnimTransition t = when(std::move(to), std::move(conditions));
    t.hasExitTime = true;
    t.exitTime = exitTime;
    return t;
}

// The clip is referred to by name only. Nothing here checks that a clip of that name exists.
inline AnimState state(std::string name, std::string clipName, std::vector<AnimTransition> transitions = {}) {
    AnimState s;
    s.name = std::move(name);
    s.clip = std::move(clipName);
    s.transitions = std::move(transitions);
    return s;
}

inline AnimLayer layer(std::string name, std::vector<AnimState> states, std::vector<AnimTransition> anyState = {}) {
    AnimLayer l;
    l.name = std::move(name);
    l.states = std::move(states);
    l.anyState = std::move(anyState);
    return l;
}

inline AnimParameter boolParam(std::string name, bool value = false) {
    return {std::move(name), AnimParamType::Bool, value};
}
// Starts unset, so a test has to fire it.
inline AnimParameter triggerParam(std::string name) { return {std::move(name), AnimParamType::Trigger, false}; }

// A behaviour whose operations record the animation events that reach it.
class AnimEventProbe : public Behaviour {
public:
    // Grows by one per call, so the size is the call count.
    std::vector<float> steps;      // arguments of Footstep, in order
    std::vector<std::string> says; // arguments of Say
    int pings = 0;
    void Footstep(float strength) { steps.push_back(strength); }
    void Say(std::string text) { says.push_back(std::move(text)); }
    void Ping() { ++pings; }
};

} // namespace sb::test
