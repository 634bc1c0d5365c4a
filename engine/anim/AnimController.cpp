/*
 * Plays keyed clips through layered state machines. Each update moves every layer's clock, calls
 * the clip events passed on the way and takes at most one transition per layer; then one combined
 * pose is written to transforms and material values. All of this works on a Runtime that rt()
 * builds on first use. Helpers such as enter, writePose and warnOnce use rt_ directly, so rt()
 * must have run before them. A play call only switches the state and marks the pose dirty; the
 * next update or onLateUpdate writes it.
 */
#include "engine/anim/AnimControllerRuntime.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sb {

namespace {

// A clip far shorter than a frame would otherwise call its events without bound.
constexpr int kMaxLoopsPerAdvance = 16;

// Whether an event's argument can be handed to an operation taking `kind`.
bool argFits(ArgKind kind, const Arg& a) {
    // Tested first, so that an event without an argument can call an operation of whatever kind,
    // even one taking an object, which no event argument can supply.
    if (std::holds_alternative<std::monostate>(a)) return true;
    switch (kind) {
    case ArgKind::None:
        return true;
    case ArgKind::Bool:
    case ArgKind::Int:
    case ArgKind::Float:
        // Booleans and numbers are accepted for one another; the call converts them.
        return std::holds_alternative<bool>(a) || std::holds_alternative<int>(a) || std::holds_alternative<float>(a);
    case ArgKind::String:
        return std::holds_alternative<std::string>(a);
    case ArgKind::Vec3:
        return std::holds_alternative<Vec3>(a);
    case ArgKind::Object:
        return false;
    }
    return false;
}

} // namespace

// Constructor and destructor are defined here, where Runtime is a complete type, because
// destroying what rt_ holds needs its full definition.
AnimController::AnimController() = default;
AnimController::~AnimController() = default;

SB_REGISTER(AnimController, Behaviour) {
    t.field("library", &AnimController::library, "shared definition in data/anims/; optional")
        .field("parameters", &AnimController::parameters, "after the library's; same name replaces")
        .field("layers", &AnimController::layers, "after the library's; same name replaces")
        .field("clips", &AnimController::clips, "replace the library's clips of the same name")
        .field("speed", &AnimController::speed, "multiplies every state's rate; negative counts as 0")
        .field("unscaledTime", &AnimController::unscaledTime, "advance in real time, ignoring the time scale")
        .op("Play", &AnimController::Play)
        .op("SetTrigger", &AnimController::SetTrigger)
        .op("ResetTrigger", &AnimController::ResetTrigger);
}

// Building on demand lets parameters be set and states be played or queried before the first
// update.
AnimController::Runtime& AnimController::rt() const {
    if (!rt_) build();
    return *rt_;
}

// During an update, advanceLayer and fireEvents hold references into the Runtime, and replacing it
// under them would leave those dangling. The request is therefore remembered and carried out at
// the end of onUpdate.
void AnimController::rebuild() {
    if (updating_) {
        rebuildPending_ = true; // an event asked for it: finish this update on the old machine
        return;
    }
    rt_.reset();
    build();
}

void AnimController::warnOnce(std::string_view what, std::string_view name) const {
    Runtime& r = *rt_;
    // The line break keeps the two parts apart in the key. The list lives in the Runtime, so after
    // a rebuild the same miss is reported once more.
    std::string key = std::string(what) + '\n' + std::string(name);
    if (std::find(r.warned.begin(), r.warned.end(), key) != r.warned.end()) return;
    r.warned.push_back(key);
    Log::warning("AnimController on \"" + object().path() + "\": no " + std::string(what) + " \"" + std::string(name) +
                 "\"");
}

// ---------------------------------------------------------------------------------
// Playback

void AnimController::enter(int layer, int state, float normalisedTime) const {
    Runtime& r = *rt_;
    Runtime::Layer& l = r.layers[size_t(layer)];
    l.current = state;
    // Turns a fraction of the state into seconds: 0.5 of a 2-second state starts at 1.0. Negative
    // values start at 0.
    l.time = double(std::max(0.0f, normalisedTime)) * r.stateLength(state);
    // Lets the next advance also call events lying exactly on the start time, which the half-open
    // interval would otherwise leave out.
    l.inclusive = true;
    // Tells a running advanceLayer or fireEvents that the state was replaced, even when the same
    // state was entered again and the index did not change.
    ++l.serial;
    r.poseDirty = true;
}

void AnimController::onUpdate() {
    Runtime& r = rt();
    const float dt = unscaledTime ? time().unscaledDeltaTime : time().deltaTime;
    updating_ = true;
    // All layers advance before the pose is written, so the pose already reflects the transitions
    // and events of this frame.
    for (size_t li = 0; li < r.layers.size(); ++li) advanceLayer(int(li), dt);
    writePose();
    updating_ = false;
    if (rebuildPending_) {
        rebuildPending_ = false;
        rebuild();
    }
}

// Writes the current pose immediately without moving any clock.
void AnimController::applyPose() {
    rt();
    writePose();
}

// onUpdate clears the flag when it writes, so this catches a state played after it in the same
// frame and shows its pose without a frame's delay.
void AnimController::onLateUpdate() {
    if (rt_ && rt_->poseDirty) writePose();
}

void AnimController::advanceLayer(int layer, float dt) {
    Runtime& r = *rt_;
    Runtime::Layer& l = r.layers[size_t(layer)];
    if (l.stateBegin == l.stateEnd) return;
    const Runtime::State& s = r.states[size_t(l.current)];
    // Both speeds are cut off at 0, so playback can stand still but not run backwards.
    const double rate = double(std::max(0.0f, speed)) * double(std::max(0.0f, s.speed));
    const double len = r.stateLength(l.current);
    const double from = l.time;
    const double to = from + double(std::max(0.0f, dt)) * rate;
    const bool inclusive = l.inclusive;
    const unsigned serial = l.serial;
    // Stored before the events are called, so that an event which plays another state sets the
    // time last and is not overwritten. The old values of inclusive and serial were copied above
    // for the same reason.
    l.time = to;
    l.inclusive = false;
    if (s.clip >= 0 && !r.clips[size_t(s.clip)].events.empty()) {
        fireEvents(layer, s.clip, from, to, inclusive);
        if (l.serial != serial) return; // an event played another state
    }
    // Transitions compare fractions of the state's length: moving from 0.9 to 1.1 seconds in a
    // 2-second state passes 0.45 to 0.55. The clock is not wrapped, so a looping state goes on
    // counting past 1.
    takeTransition(layer, from / len, to / len);
}

void AnimController::fireEvents(int layer, int clip, double from, double to, bool inclusive) {
    Runtime& r = *rt_;
    const unsigned serial = r.layers[size_t(layer)].serial;
    Runtime::Clip& c = r.clips[size_t(clip)];
    const double len = c.length;

    // Calls the events in (a, b] of clip time, or [a, b] when `incl`; false once an
    // event has switched the layer to another state.
    auto span = [&](double a, double b, bool incl) {
        for (Runtime::Event& e : c.events) {
            const double t = e.src->time;
            // Leaving out the lower end keeps an event on a frame boundary from being called
            // twice: with steps 0.1 to 0.2 and 0.2 to 0.3, an event at 0.2 belongs to the first.
            if (t < a || (t == a && !incl)) continue;
            // Stopping here relies on the events being in time order.
            if (t > b) break;
            SceneObject& o = object();
            bool found = false;
            // An operation may add behaviours: index over the current size.
            for (size_t i = 0; i < o.behaviours().size(); ++i) {
                Behaviour* target = o.behaviours()[i].get();
                const TypeInfo* type = target ? target->typeInfo() : nullptr;
                const OpInfo* op = type ? type->findOp(e.src->op) : nullptr;
                if (!op) continue;
                found = true;
                // An argument that does not fit skips this behaviour only; the others on the
                // object are still tried. The error is logged once per event.
                if (!argFits(op->arg, e.src->arg)) {
                    if (!e.reported)
                        Log::error("AnimController on \"" + object().path() + "\": event \"" + e.src->op +
                                   "\" of clip \"" + c.def.name + "\" has an argument " + type->name + "." + e.src->op +
                                   " cannot take (it takes " + argKindName(op->arg) + ")");
                    e.reported = true;
                    continue;
                }
                op->call(*target, e.src->arg);
                // The operation may have played another state. The remaining events belong to the
                // old one and must not be called.
                if (r.layers[size_t(layer)].serial != serial) return false;
            }
            if (!found && !e.reported) {
                e.reported = true;
                Log::error("AnimController on \"" + object().path() + "\": event \"" + e.src->op + "\" of clip \"" +
                           c.def.name + "\": no behaviour on the object has that operation");
            }
        }
        return true;
    };

    // A clip that does not loop is clamped to its end. With length 1, a step from 0.9 to 1.2
    // covers (0.9, 1], and later steps shrink to nothing, so an event at the end is called once.
    if (!c.def.loop || len <= 0) {
        const double end = std::max(0.0, len);
        const double a = std::min(from, end), b = std::min(to, end);
        if (b > a || (inclusive && b == a)) span(a, b, inclusive);
        return;
    }
    // A looping step is cut at each pass. With length 1, going from 0.8 to 2.3 calls the events in
    // (0.8, 1], then [0, 1], then [0, 0.3].
    double cycle = std::floor(from / len);
    double a = from - cycle * len;
    // When the limit is reached, the remaining events of this step are dropped, although the
    // layer's clock has already moved the whole way.
    for (int loops = 0; loops < kMaxLoopsPerAdvance; ++loops) {
        const double cycleEnd = (cycle + 1) * len;
        const double b = std::min(to, cycleEnd) - cycle * len;
        if (b > a || (inclusive && b == a))
            if (!span(a, b, inclusive)) return;
        if (to <= cycleEnd) return;
        cycle += 1;
        a = 0;
        inclusive = true; // the start of the next pass
    }
}

// Tries the layer's any-state transitions first and then those of the current state, both in
// order; the first one that holds is taken.
bool AnimController::takeTransition(int layer, double prev, double cur) {
    Runtime& r = *rt_;
    Runtime::Layer& l = r.layers[size_t(layer)];
    const bool loops = r.stateLoops(l.current);
    // Without looping, an exit time once reached stays reached, so a trigger set later can still
    // leave the state. In a looping state only the step that crosses it counts: for 0.75, a step
    // from 1.7 to 1.8 passes it (the floor of 1.05 against that of 0.95), and a step from 1.8 to
    // 1.9 does not.
    auto exitReached = [&](float e) {
        if (!loops) return cur >= e;
        // A looping state passes an exit time below 1 once per loop, one of 1 or more once.
        if (e < 1) return std::floor(cur - e) > std::floor(prev - e) && cur >= e;
        return prev < e && cur >= e;
    };
    auto holds = [&](const Runtime::Transition& t) {
        if (t.hasExitTime && !exitReached(t.exitTime)) return false;
        // Every condition must hold, and a transition without conditions depends on its exit time
        // alone. A bool has to equal the wanted value; a trigger just has to be set.
        for (int i = t.condBegin; i < t.condEnd; ++i) {
            const Runtime::Condition& c = r.conditions[size_t(i)];
            const Runtime::Param& p = r.params[size_t(c.param)];
            if (p.type == AnimParamType::Bool ? p.value != c.is : !p.value) return false;
        }
        return true;
    };
    // Triggers are cleared by the transition that is taken, not by those merely tested. Parameters
    // are shared by all layers, so a trigger used up in one layer is no longer seen by the layers
    // after it.
    auto fire = [&](const Runtime::Transition& t) {
        for (int i = t.condBegin; i < t.condEnd; ++i) {
            Runtime::Param& p = r.params[size_t(r.conditions[size_t(i)].param)];
            if (p.type == AnimParamType::Trigger) p.value = false;
        }
        enter(layer, t.target, t.offset);
        return true;
    };
    for (int i = l.anyBegin; i < l.anyEnd; ++i) {
        const Runtime::Transition& t = r.transitions[size_t(i)];
        // Without this, an any-state transition whose bool stays true would restart its own target
        // on every update.
        if (t.target == l.current && !t.toSelf) continue;
        if (holds(t)) return fire(t);
    }
    const Runtime::State& s = r.states[size_t(l.current)];
    for (int i = s.transBegin; i < s.transEnd; ++i) {
        const Runtime::Transition& t = r.transitions[size_t(i)];
        if (holds(t)) return fire(t);
    }
    return false;
}

// Works in two passes: the layers first gather their values per target, then each target is
// written once. A mask bit marks each component a clip has supplied. Where two layers animate the
// same component, the later layer wins.
void AnimController::writePose() {
    Runtime& r = *rt_;
    r.poseDirty = false;
    ++r.poseStamp;
    r.materialWritten.clear();
    for (Runtime::Target& t : r.targets) t.mask = 0;

    for (const Runtime::Layer& l : r.layers) {
        if (l.stateBegin == l.stateEnd) continue;
        const int ci = r.states[size_t(l.current)].clip;
        if (ci < 0) continue;
        const Runtime::Clip& c = r.clips[size_t(ci)];
        double t = l.time;
        // A looping clip wraps its time and a one-shot holds its last pose. With length 2, a time
        // of 5 samples a loop at 1 and a one-shot at 2.
        if (c.length <= 0) t = 0;
        else if (c.def.loop) t = std::fmod(t, double(c.length));
        else t = std::min(t, double(c.length));
        for (const Runtime::Binding& b : c.bindings) {
            const float v = b.curve->evaluate(float(t));
            if (b.value >= 0) {
                Runtime::Target& target = r.targets[size_t(b.target)];
                target.values[b.value] = v;
                target.mask |= 1u << b.value;
            } else if (b.material >= 0) {
                r.materials.write(b.material, v);
                // The stamp lists each slot once per pose, even when several layers write it; the
                // sink then receives the last value.
                if (r.materialStamp[size_t(b.material)] != r.poseStamp) {
                    r.materialStamp[size_t(b.material)] = r.poseStamp;
                    r.materialWritten.push_back(b.material);
                }
            }
        }
    }

    for (Runtime::Target& target : r.targets) {
        SceneTransform* tr = target.transform.get();
        if (!target.mask || !tr) continue;
        // Replaces only the animated components, so a clip on position.y alone leaves x and z as
        // other code set them.
        auto apply = [&](int base, Vec3 v) {
            for (int i = 0; i < 3; ++i)
                if (target.mask & (1u << (base + i))) v[i] = target.values[base + i];
            return v;
        };
        if (target.mask & (7u << kAnimPosition)) {
            Vec3 p = apply(kAnimPosition, tr->localPosition());
            if (!(p == tr->localPosition())) tr->setLocalPosition(p);
        }
        if (target.mask & (7u << kAnimRotation)) {
            // Keep the Euler angles we wrote last as the base while nobody else turned the
            // transform: read back, they may come out as another triple for the same turn.
            Quat q = tr->localRotation();
            // The absolute value is used because a quaternion and its negative describe the same
            // turn. If the transform was turned by something else, its present angles become the
            // base instead.
            Vec3 base = target.hasLast && std::fabs(Quat::dot(q, target.lastRotation)) > 0.999999f
                            ? target.lastEuler
                            : tr->localEulerAngles();
            Vec3 e = apply(kAnimRotation, base);
            if (!(target.hasLast && e == target.lastEuler && q == target.lastRotation)) {
                tr->setLocalRotation(Quat::fromEuler(e));
                target.lastEuler = e;
                // Read back from the transform, so that the next comparison is made against what
                // it reports itself.
                target.lastRotation = tr->localRotation();
                target.hasLast = true;
            }
        }
        if (target.mask & (7u << kAnimScale)) {
            Vec3 s = apply(kAnimScale, tr->localScale());
            if (!(s == tr->localScale())) tr->setLocalScale(s);
        }
    }

    if (r.materialWritten.empty()) return;
    Scene* sc = object().scene();
    AnimMaterialSink* sink = sc && sc->hasEngine() ? sc->engine().service<AnimMaterialSink>() : nullptr;
    // Without a sink the values still stand in the Runtime, where materialOverrides() exposes
    // them.
    if (!sink) return;
    for (int slot : r.materialWritten) {
        const MaterialOverrides::Entry& e = r.materials.entries()[size_t(slot)];
        if (SceneObject* o = e.target.get()) sink->setMaterialValue(*o, e.property, e.channel, e.value);
    }
}

// ---------------------------------------------------------------------------------
// Parameters and queries

void AnimController::setBool(std::string_view name, bool value) {
    Runtime& r = rt();
    int p = r.findParam(name);
    // A parameter of the other type counts as missing: setting a trigger through here warns once
    // and changes nothing.
    if (p < 0 || r.params[size_t(p)].type != AnimParamType::Bool) return warnOnce("bool parameter", name);
    r.params[size_t(p)].value = value;
}

bool AnimController::getBool(std::string_view name) const {
    Runtime& r = rt();
    int p = r.findParam(name);
    if (p < 0 || r.params[size_t(p)].type != AnimParamType::Bool) {
        warnOnce("bool parameter", name);
        return false;
    }
    return r.params[size_t(p)].value;
}

void AnimController::setTrigger(std::string_view name) {
    Runtime& r = rt();
    int p = r.findParam(name);
    if (p < 0 || r.params[size_t(p)].type != AnimParamType::Trigger) return warnOnce("trigger", name);
    // Stays set until a transition uses it or resetTrigger clears it, so it may be set before the
    // state that waits for it is entered.
    r.params[size_t(p)].value = true;
}

void AnimController::resetTrigger(std::string_view name) {
    Runtime& r = rt();
    int p = r.findParam(name);
    if (p < 0 || r.params[size_t(p)].type != AnimParamType::Trigger) return warnOnce("trigger", name);
    r.params[size_t(p)].value = false;
}

// Unlike getBool, an unknown name simply gives false without a warning.
bool AnimController::isTriggerSet(std::string_view name) const {
    Runtime& r = rt();
    int p = r.findParam(name);
    return p >= 0 && r.params[size_t(p)].type == AnimParamType::Trigger && r.params[size_t(p)].value;
}

void AnimController::play(std::string_view state, int layer, float normalisedTime) {
    Runtime& r = rt();
    if (layer >= int(r.layers.size())) return warnOnce("layer", std::to_string(layer));
    int li = -1, si = -1;
    // A negative layer searches them all from the first and stops at the first one that has the
    // state; otherwise only the given layer is tried.
    for (int i = layer < 0 ? 0 : layer; i < int(r.layers.size()) && si < 0; ++i) {
        si = r.findState(r.layers[size_t(i)], state);
        li = i;
        if (layer >= 0) break;
    }
    if (si < 0) return warnOnce("state", state);
    Runtime::Layer& l = r.layers[size_t(li)];
    // With kKeepTime a state that is already playing runs on undisturbed, and another one starts
    // at 0. With an explicit time, even the current state starts again.
    if (normalisedTime == kKeepTime) {
        if (l.current == si) return;
        normalisedTime = 0;
    }
    // An infinite or undefined time would stay in the layer's clock and spoil every later step.
    if (!std::isfinite(normalisedTime)) normalisedTime = 0;
    enter(li, si, normalisedTime);
}

// A negative layer asks whether at least one layer is in the state.
bool AnimController::isInState(std::string_view state, int layer) const {
    Runtime& r = rt();
    for (size_t i = 0; i < r.layers.size(); ++i) {
        if (layer >= 0 && int(i) != layer) continue;
        const Runtime::Layer& l = r.layers[i];
        if (l.stateBegin != l.stateEnd && r.states[size_t(l.current)].name == state) return true;
    }
    return false;
}

// The view points into the Runtime, so copy the text if it has to outlast a rebuild. A layer
// without states gives an empty view.
std::string_view AnimController::currentState(int layer) const {
    Runtime& r = rt();
    if (layer < 0 || layer >= int(r.layers.size())) return {};
    const Runtime::Layer& l = r.layers[size_t(layer)];
    return l.stateBegin == l.stateEnd ? std::string_view{} : std::string_view(r.states[size_t(l.current)].name);
}

float AnimController::normalisedTime(int layer) const {
    Runtime& r = rt();
    if (layer < 0 || layer >= int(r.layers.size())) return 0;
    const Runtime::Layer& l = r.layers[size_t(layer)];
    if (l.stateBegin == l.stateEnd) return 0;
    // Not wrapped: 2.5 in a looping state means halfway through the third pass, and a finished
    // one-shot goes on beyond 1.
    return float(l.time / r.stateLength(l.current));
}

int AnimController::layerCount() const { return int(rt().layers.size()); }

int AnimController::findLayer(std::string_view name) const {
    Runtime& r = rt();
    for (size_t i = 0; i < r.layers.size(); ++i)
        if (r.layers[i].name == name) return int(i);
    return -1;
}

bool AnimController::hasState(std::string_view state, int layer) const {
    Runtime& r = rt();
    for (size_t i = 0; i < r.layers.size(); ++i)
        if ((layer < 0 || int(i) == layer) && r.findState(r.layers[i], state) >= 0) return true;
    return false;
}

// The reference belongs to the Runtime and ends with it on a rebuild, so fetch it anew instead of
// storing it.
const MaterialOverrides& AnimController::materialOverrides() const { return rt().materials; }

} // namespace sb
