/*
 * Turns the library's and the controller's own definitions into the flat arrays the controller
 * runs on, with names resolved to indices. Parameters, layers and clips are merged by name first;
 * then states are laid out layer by layer, transitions are resolved against them, and clips get
 * their length, events and bindings. Entering the default states comes last. The order matters,
 * because later steps keep index ranges and pointers into what earlier ones filled. A bad
 * reference is reported and costs only the part that holds it, so the rest still builds.
 */
#include "engine/anim/AnimControllerRuntime.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <string>

namespace sb {

namespace {

// Place of a curve's component among a target's nine transform values: rotation with component 1
// gives 3 + 1 = 4. Material curves get -1, since their value goes to a material slot instead.
int valueIndex(AnimTarget t, int component) {
    switch (t) {
    case AnimTarget::Position:
        return kAnimPosition + component;
    case AnimTarget::Rotation:
        return kAnimRotation + component;
    case AnimTarget::Scale:
        return kAnimScale + component;
    case AnimTarget::Material:
        break;
    }
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------------
// Building the machine from the definition

void AnimController::build() const {
    // Starts from nothing: parameter values, current states and the list of names already warned
    // about go with the earlier runtime, and references into it end here.
    rt_ = std::make_unique<Runtime>();
    Runtime& r = *rt_;
    const AnimLibrary* lib = library.get();

    // Parameters, clips and layers: the library's first, then ours replacing by name.
    auto mergeParams = [&](const std::vector<AnimParameter>& src) {
        for (const AnimParameter& p : src) {
            // Only a bool takes its default; a trigger starts unset whatever `defaultValue` holds.
            Runtime::Param rp{p.name, p.type, p.type == AnimParamType::Bool && p.defaultValue};
            int at = r.findParam(p.name);
            if (at >= 0) r.params[size_t(at)] = rp;
            else r.params.push_back(rp);
        }
    };
    if (lib) mergeParams(lib->parameters);
    mergeParams(parameters);

    // A layer on its way into the runtime. `layer` points into the library or this controller, so
    // it serves only while build() runs; `field` is the field that errors are reported against.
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
            // Replacing in place keeps the order in which layers override each other: library
            // layers A, B with own layers B, C give A, own B, C. The states of the two Bs are not
            // merged.
            if (same != layerDefs.end()) *same = {field, &l, {}};
            else layerDefs.push_back({field, &l, {}});
        }
    };
    if (lib) mergeLayers(lib->layers, "library");
    mergeLayers(layers, "layers");

    std::vector<const AnimClip*> clipDefs;
    auto mergeClips = [&](const std::vector<AnimClip>& src) {
        for (const AnimClip& c : src) {
            auto same =
                std::find_if(clipDefs.begin(), clipDefs.end(), [&](const AnimClip* d) { return d->name == c.name; });
            if (same != clipDefs.end()) *same = &c;
            else clipDefs.push_back(&c);
        }
    };
    if (lib) mergeClips(lib->clips);
    mergeClips(clips);

    // Index in the runtime of the clip called `name`, copied there on first use, so states that
    // share a clip share one entry and unplayed clips are left out. -1 when the name is empty or
    // unknown; such a state stays usable and lasts one second.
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
        // A copy, so that the curve and event pointers taken further down refer to data the
        // runtime owns.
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
            // Looks only at this layer's states, so two layers may use the same state name. Here
            // the first of two wins, unlike clips or parameters, where the last does.
            bool dup = std::any_of(r.states.begin() + l.stateBegin, r.states.end(),
                                   [&](const Runtime::State& o) { return o.name == s.name; });
            if (dup) {
                fieldError(src.field, "layer \"" + l.name + "\" has two states called \"" + s.name + "\"");
                continue;
            }
            r.states.push_back({s.name, clipIndex(s.clip, src.field, s.name), s.speed});
            // Grows in step with `r.states`, so kept[k] is the source of state stateBegin + k even
            // after a duplicate was skipped.
            src.kept.push_back(&s);
        }
        // Must be set before findState(), which searches from stateBegin up to stateEnd.
        l.stateEnd = int(r.states.size());
        l.defaultState = l.stateBegin;
        if (!src.layer->defaultState.empty()) {
            int d = r.findState(l, src.layer->defaultState);
            if (d < 0)
                fieldError(src.field,
                           "layer \"" + l.name + "\" has no default state \"" + src.layer->defaultState + "\"");
            else l.defaultState = d;
        }
        l.current = l.defaultState;
        r.layers.push_back(std::move(l));
    }

    // Compiles one list of transitions and sets `begin` and `end` to the range it fills. A
    // transition with an unknown target or a bad condition is left out whole, as dropping just the
    // condition would let it fire too easily.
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
                    // No early exit, so that the remaining conditions are checked and reported
                    // too.
                    ok = false;
                } else if (r.params[size_t(p)].type == AnimParamType::Trigger && !c.is) {
                    fieldError(field, where + ": trigger \"" + c.param + "\" can only be tested as set");
                    ok = false;
                } else {
                    r.conditions.push_back({p, c.is});
                }
            }
            if (!ok) {
                // Takes back the conditions already added: with 5 stored before, one good and one
                // bad condition make 6, cut back to 5.
                r.conditions.resize(size_t(condBegin));
                continue;
            }
            r.transitions.push_back(
                {target, condBegin, int(r.conditions.size()), t.hasExitTime, t.exitTime, t.offset, t.toSelf});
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
        // Sorted before pointers to the events are taken, since sorting moves them. Events at the
        // same time keep the order of the definition.
        std::stable_sort(c.def.events.begin(), c.def.events.end(),
                         [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
        for (const AnimEvent& e : c.def.events) c.events.push_back({&e});
        for (const AnimCurveBinding& b : c.def.curves) {
            // Curves with the same path share one target, across clips too, so layers that animate
            // the same object write to the same values.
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
                // Added even when the object was not found, so a missing path is looked up and
                // warned about once, not for each curve.
                r.targets.push_back(std::move(t));
                ti = int(r.targets.size() - 1);
            }
            Runtime::Binding rb{ti, valueIndex(b.target, b.component), -1, &b.curve};
            SceneTransform* tr = r.targets[size_t(ti)].transform.get();
            if (b.target == AnimTarget::Material && tr)
                rb.material = r.materials.slot(&tr->object(), b.material, b.component);
            c.bindings.push_back(rb);
        }
    }
    // Sized only after the loop above has asked for the material slots, as there is one stamp per
    // entry.
    r.materialStamp.assign(r.materials.entries().size(), 0);
    r.materialWritten.reserve(r.materials.entries().size());

    // Comes last so that the states are entered with their clips' lengths, events and bindings in
    // place.
    for (size_t li = 0; li < r.layers.size(); ++li) enter(int(li), r.layers[li].defaultState, 0);
}

} // namespace sb
