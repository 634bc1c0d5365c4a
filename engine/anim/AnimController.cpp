#include "engine/anim/AnimController.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sb {

namespace {

constexpr int kPosition = 0, kRotation = 3, kScale = 6;
// A clip far shorter than a frame would otherwise call its events without bound.
constexpr int kMaxLoopsPerAdvance = 16;

int valueIndex(AnimTarget t, int component) {
    switch (t) {
    case AnimTarget::Position: return kPosition + component;
    case AnimTarget::Rotation: return kRotation + component;
    case AnimTarget::Scale: return kScale + component;
    case AnimTarget::Material: break;
    }
    return -1;
}

// Whether an event's argument can be handed to an operation taking `kind`.
bool argFits(ArgKind kind, const Arg& a) {
    if (std::holds_alternative<std::monostate>(a)) return true;
    switch (kind) {
    case ArgKind::None: return true;
    case ArgKind::Bool:
    case ArgKind::Int:
    case ArgKind::Float:
        return std::holds_alternative<bool>(a) || std::holds_alternative<int>(a) || std::holds_alternative<float>(a);
    case ArgKind::String: return std::holds_alternative<std::string>(a);
    case ArgKind::Vec3: return std::holds_alternative<Vec3>(a);
    case ArgKind::Object: return false;
    }
    return false;
}

} // namespace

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
        double time = 0; // seconds in the current state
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

AnimController::AnimController() = default;
AnimController::~AnimController() = default;

SB_REGISTER(AnimController, Behaviour) {
    t.field("library", &AnimController::library)
        .field("parameters", &AnimController::parameters)
        .field("layers", &AnimController::layers)
        .field("clips", &AnimController::clips)
        .field("speed", &AnimController::speed)
        .field("unscaledTime", &AnimController::unscaledTime)
        .op("Play", &AnimController::Play)
        .op("SetTrigger", &AnimController::SetTrigger)
        .op("ResetTrigger", &AnimController::ResetTrigger);
}

AnimController::Runtime& AnimController::rt() const {
    if (!rt_) build();
    return *rt_;
}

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
    std::string key = std::string(what) + '\n' + std::string(name);
    if (std::find(r.warned.begin(), r.warned.end(), key) != r.warned.end()) return;
    r.warned.push_back(key);
    Log::warning("AnimController on \"" + object().path() + "\": no " + std::string(what) + " \"" +
                 std::string(name) + "\"");
}

// ---------------------------------------------------------------------------------
// Building the machine from the definition

void AnimController::build() const {
    rt_ = std::make_unique<Runtime>();
    Runtime& r = *rt_;
    const AnimLibrary* lib = library.get();

    // Parameters, clips and layers: the library's first, then ours replacing by name.
    auto mergeParams = [&](const std::vector<AnimParameter>& src) {
        for (const AnimParameter& p : src) {
            Runtime::Param rp{p.name, p.type, p.type == AnimParamType::Bool && p.defaultValue};
            int at = r.findParam(p.name);
            if (at >= 0)
                r.params[size_t(at)] = rp;
            else
                r.params.push_back(rp);
        }
    };
    if (lib) mergeParams(lib->parameters);
    mergeParams(parameters);

    struct Source {
        const char* field;
        const AnimLayer* layer;
        std::vector<const AnimState*> kept; // its states, less duplicated names
    };
    std::vector<Source> layerDefs;
    auto mergeLayers = [&](const std::vector<AnimLayer>& src, const char* field) {
        for (const AnimLayer& l : src) {
            auto same = std::find_if(layerDefs.begin(), layerDefs.end(),
                                     [&](const Source& s) { return s.layer->name == l.name; });
            if (same != layerDefs.end())
                *same = {field, &l, {}};
            else
                layerDefs.push_back({field, &l, {}});
        }
    };
    if (lib) mergeLayers(lib->layers, "library");
    mergeLayers(layers, "layers");

    std::vector<const AnimClip*> clipDefs;
    auto mergeClips = [&](const std::vector<AnimClip>& src) {
        for (const AnimClip& c : src) {
            auto same = std::find_if(clipDefs.begin(), clipDefs.end(),
                                     [&](const AnimClip* d) { return d->name == c.name; });
            if (same != clipDefs.end())
                *same = &c;
            else
                clipDefs.push_back(&c);
        }
    };
    if (lib) mergeClips(lib->clips);
    mergeClips(clips);

    auto clipIndex = [&](const std::string& name, const char* field, const std::string& stateName) -> int {
        if (name.empty()) return -1;
        for (size_t i = 0; i < r.clips.size(); ++i)
            if (r.clips[i].def.name == name) return int(i);
        auto def = std::find_if(clipDefs.begin(), clipDefs.end(), [&](const AnimClip* d) { return d->name == name; });
        if (def == clipDefs.end()) {
            fieldError(field, "state \"" + stateName + "\" plays the unknown clip \"" + name + "\"");
            return -1;
        }
        Runtime::Clip c;
        c.def = **def;
        r.clips.push_back(std::move(c));
        return int(r.clips.size() - 1);
    };

    // States first so that transitions can name any state of their layer.
    for (Source& src : layerDefs) {
        Runtime::Layer l;
        l.name = src.layer->name;
        l.stateBegin = int(r.states.size());
        for (const AnimState& s : src.layer->states) {
            bool dup = std::any_of(r.states.begin() + l.stateBegin, r.states.end(),
                                   [&](const Runtime::State& o) { return o.name == s.name; });
            if (dup) {
                fieldError(src.field, "layer \"" + l.name + "\" has two states called \"" + s.name + "\"");
                continue;
            }
            r.states.push_back({s.name, clipIndex(s.clip, src.field, s.name), s.speed});
            src.kept.push_back(&s);
        }
        l.stateEnd = int(r.states.size());
        l.defaultState = l.stateBegin;
        if (!src.layer->defaultState.empty()) {
            int d = r.findState(l, src.layer->defaultState);
            if (d < 0)
                fieldError(src.field, "layer \"" + l.name + "\" has no default state \"" +
                                          src.layer->defaultState + "\"");
            else
                l.defaultState = d;
        }
        l.current = l.defaultState;
        r.layers.push_back(std::move(l));
    }

    auto addTransitions = [&](Runtime::Layer& l, const char* field, const std::string& from,
                              const std::vector<AnimTransition>& src, int& begin, int& end) {
        begin = int(r.transitions.size());
        for (const AnimTransition& t : src) {
            std::string where = "transition from \"" + from + "\" to \"" + t.to + "\"";
            int target = r.findState(l, t.to);
            if (target < 0) {
                fieldError(field, where + ": layer \"" + l.name + "\" has no such state");
                continue;
            }
            int condBegin = int(r.conditions.size());
            bool ok = true;
            for (const AnimCondition& c : t.conditions) {
                int p = r.findParam(c.param);
                if (p < 0) {
                    fieldError(field, where + ": unknown parameter \"" + c.param + "\"");
                    ok = false;
                } else if (r.params[size_t(p)].type == AnimParamType::Trigger && !c.is) {
                    fieldError(field, where + ": trigger \"" + c.param + "\" can only be tested as set");
                    ok = false;
                } else {
                    r.conditions.push_back({p, c.is});
                }
            }
            if (!ok) {
                r.conditions.resize(size_t(condBegin));
                continue;
            }
            r.transitions.push_back({target, condBegin, int(r.conditions.size()), t.hasExitTime, t.exitTime,
                                     t.offset, t.toSelf});
        }
        end = int(r.transitions.size());
    };
    for (size_t li = 0; li < r.layers.size(); ++li) {
        Runtime::Layer& l = r.layers[li];
        const Source& src = layerDefs[li];
        addTransitions(l, src.field, "any state", src.layer->anyState, l.anyBegin, l.anyEnd);
        for (size_t k = 0; k < src.kept.size(); ++k) {
            Runtime::State& st = r.states[size_t(l.stateBegin) + k];
            addTransitions(l, src.field, st.name, src.kept[k]->transitions, st.transBegin, st.transEnd);
        }
    }

    // Clips: their length, events in time order, and each curve's target in the tree.
    for (Runtime::Clip& c : r.clips) {
        c.length = c.def.duration();
        std::stable_sort(c.def.events.begin(), c.def.events.end(),
                         [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
        for (const AnimEvent& e : c.def.events) c.events.push_back({&e});
        for (const AnimCurveBinding& b : c.def.curves) {
            int ti = -1;
            for (size_t i = 0; i < r.targets.size(); ++i)
                if (r.targets[i].path == b.path) ti = int(i);
            if (ti < 0) {
                Runtime::Target t;
                t.path = b.path;
                t.transform = Ref<SceneTransform>(b.path.empty() ? &transform() : transform().find(b.path));
                if (!t.transform)
                    Log::warning("AnimController on \"" + object().path() + "\": clip \"" + c.def.name +
                                 "\" animates \"" + b.path + "\", which is not below the object");
                r.targets.push_back(std::move(t));
                ti = int(r.targets.size() - 1);
            }
            Runtime::Binding rb{ti, valueIndex(b.target, b.component), -1, &b.curve};
            SceneTransform* tr = r.targets[size_t(ti)].transform.get();
            if (b.target == AnimTarget::Material && tr) rb.material = r.materials.slot(&tr->object(), b.material, b.component);
            c.bindings.push_back(rb);
        }
    }
    r.materialStamp.assign(r.materials.entries().size(), 0);
    r.materialWritten.reserve(r.materials.entries().size());

    for (size_t li = 0; li < r.layers.size(); ++li) enter(int(li), r.layers[li].defaultState, 0);
}

// ---------------------------------------------------------------------------------
// Playback

void AnimController::enter(int layer, int state, float normalisedTime) const {
    Runtime& r = *rt_;
    Runtime::Layer& l = r.layers[size_t(layer)];
    l.current = state;
    l.time = double(std::max(0.0f, normalisedTime)) * r.stateLength(state);
    l.inclusive = true;
    ++l.serial;
    r.poseDirty = true;
}

void AnimController::onUpdate() {
    Runtime& r = rt();
    const float dt = unscaledTime ? time().unscaledDeltaTime : time().deltaTime;
    updating_ = true;
    for (size_t li = 0; li < r.layers.size(); ++li) advanceLayer(int(li), dt);
    writePose();
    updating_ = false;
    if (rebuildPending_) {
        rebuildPending_ = false;
        rebuild();
    }
}

void AnimController::onLateUpdate() {
    if (rt_ && rt_->poseDirty) writePose();
}

void AnimController::advanceLayer(int layer, float dt) {
    Runtime& r = *rt_;
    Runtime::Layer& l = r.layers[size_t(layer)];
    if (l.stateBegin == l.stateEnd) return;
    const Runtime::State& s = r.states[size_t(l.current)];
    const double rate = double(std::max(0.0f, speed)) * double(std::max(0.0f, s.speed));
    const double len = r.stateLength(l.current);
    const double from = l.time;
    const double to = from + double(std::max(0.0f, dt)) * rate;
    const bool inclusive = l.inclusive;
    const unsigned serial = l.serial;
    l.time = to;
    l.inclusive = false;
    if (s.clip >= 0 && !r.clips[size_t(s.clip)].events.empty()) {
        fireEvents(layer, s.clip, from, to, inclusive);
        if (l.serial != serial) return; // an event played another state
    }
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
            if (t < a || (t == a && !incl)) continue;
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
                if (!argFits(op->arg, e.src->arg)) {
                    if (!e.reported)
                        Log::error("AnimController on \"" + object().path() + "\": event \"" + e.src->op +
                                   "\" of clip \"" + c.def.name + "\" has an argument " + type->name + "." +
                                   e.src->op + " cannot take (it takes " + argKindName(op->arg) + ")");
                    e.reported = true;
                    continue;
                }
                op->call(*target, e.src->arg);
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

    if (!c.def.loop || len <= 0) {
        const double end = std::max(0.0, len);
        const double a = std::min(from, end), b = std::min(to, end);
        if (b > a || (inclusive && b == a)) span(a, b, inclusive);
        return;
    }
    double cycle = std::floor(from / len);
    double a = from - cycle * len;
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

bool AnimController::takeTransition(int layer, double prev, double cur) {
    Runtime& r = *rt_;
    Runtime::Layer& l = r.layers[size_t(layer)];
    const bool loops = r.stateLoops(l.current);
    auto exitReached = [&](float e) {
        if (!loops) return cur >= e;
        // A looping state passes an exit time below 1 once per loop, one of 1 or more once.
        if (e < 1) return std::floor(cur - e) > std::floor(prev - e) && cur >= e;
        return prev < e && cur >= e;
    };
    auto holds = [&](const Runtime::Transition& t) {
        if (t.hasExitTime && !exitReached(t.exitTime)) return false;
        for (int i = t.condBegin; i < t.condEnd; ++i) {
            const Runtime::Condition& c = r.conditions[size_t(i)];
            const Runtime::Param& p = r.params[size_t(c.param)];
            if (p.type == AnimParamType::Bool ? p.value != c.is : !p.value) return false;
        }
        return true;
    };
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
        if (c.length <= 0)
            t = 0;
        else if (c.def.loop)
            t = std::fmod(t, double(c.length));
        else
            t = std::min(t, double(c.length));
        for (const Runtime::Binding& b : c.bindings) {
            const float v = b.curve->evaluate(float(t));
            if (b.value >= 0) {
                Runtime::Target& target = r.targets[size_t(b.target)];
                target.values[b.value] = v;
                target.mask |= 1u << b.value;
            } else if (b.material >= 0) {
                r.materials.write(b.material, v);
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
        auto apply = [&](int base, Vec3 v) {
            for (int i = 0; i < 3; ++i)
                if (target.mask & (1u << (base + i))) v[i] = target.values[base + i];
            return v;
        };
        if (target.mask & (7u << kPosition)) {
            Vec3 p = apply(kPosition, tr->localPosition());
            if (!(p == tr->localPosition())) tr->setLocalPosition(p);
        }
        if (target.mask & (7u << kRotation)) {
            // Keep the Euler angles we wrote last as the base while nobody else turned the
            // transform: read back, they may come out as another triple for the same turn.
            Quat q = tr->localRotation();
            Vec3 base = target.hasLast && std::fabs(Quat::dot(q, target.lastRotation)) > 0.999999f ? target.lastEuler
                                                                                                  : tr->localEulerAngles();
            Vec3 e = apply(kRotation, base);
            if (!(target.hasLast && e == target.lastEuler && q == target.lastRotation)) {
                tr->setLocalRotation(Quat::fromEuler(e));
                target.lastEuler = e;
                target.lastRotation = tr->localRotation();
                target.hasLast = true;
            }
        }
        if (target.mask & (7u << kScale)) {
            Vec3 s = apply(kScale, tr->localScale());
            if (!(s == tr->localScale())) tr->setLocalScale(s);
        }
    }

    if (r.materialWritten.empty()) return;
    Scene* sc = object().scene();
    AnimMaterialSink* sink = sc && sc->hasEngine() ? sc->engine().service<AnimMaterialSink>() : nullptr;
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
    r.params[size_t(p)].value = true;
}

void AnimController::resetTrigger(std::string_view name) {
    Runtime& r = rt();
    int p = r.findParam(name);
    if (p < 0 || r.params[size_t(p)].type != AnimParamType::Trigger) return warnOnce("trigger", name);
    r.params[size_t(p)].value = false;
}

bool AnimController::isTriggerSet(std::string_view name) const {
    Runtime& r = rt();
    int p = r.findParam(name);
    return p >= 0 && r.params[size_t(p)].type == AnimParamType::Trigger && r.params[size_t(p)].value;
}

void AnimController::play(std::string_view state, int layer, float normalisedTime) {
    Runtime& r = rt();
    if (layer >= int(r.layers.size())) return warnOnce("layer", std::to_string(layer));
    int li = -1, si = -1;
    for (int i = layer < 0 ? 0 : layer; i < int(r.layers.size()) && si < 0; ++i) {
        si = r.findState(r.layers[size_t(i)], state);
        li = i;
        if (layer >= 0) break;
    }
    if (si < 0) return warnOnce("state", state);
    Runtime::Layer& l = r.layers[size_t(li)];
    if (normalisedTime == kKeepTime) {
        if (l.current == si) return;
        normalisedTime = 0;
    }
    if (!std::isfinite(normalisedTime)) normalisedTime = 0;
    enter(li, si, normalisedTime);
}

bool AnimController::isInState(std::string_view state, int layer) const {
    Runtime& r = rt();
    for (size_t i = 0; i < r.layers.size(); ++i) {
        if (layer >= 0 && int(i) != layer) continue;
        const Runtime::Layer& l = r.layers[i];
        if (l.stateBegin != l.stateEnd && r.states[size_t(l.current)].name == state) return true;
    }
    return false;
}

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

const MaterialOverrides& AnimController::materialOverrides() const { return rt().materials; }

} // namespace sb
