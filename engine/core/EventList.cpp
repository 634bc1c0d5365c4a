/*
 * Turns JSON bindings into links to behaviours and their operations, and calls them when an event
 * fires. readEventBindings checks the names against the type registry but leaves object links to
 * callbacks handed to the LoadContext, so a binding is complete only once those have run.
 * copyEventBindings repoints the links when an event field is copied, and invokeBinding makes the
 * call with either the bound argument or the event's own, packed by toArg.
 */
#include "engine/core/EventList.h"

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"

namespace sb {

Arg toArg(bool v) { return v; }
Arg toArg(int v) { return v; }
Arg toArg(float v) { return v; }
Arg toArg(const std::string& v) { return v; }
Arg toArg(Vec3 v) { return v; }
// Wrapped in a Ref, the same form readArg and copyEventBindings store, so an object argument has
// one type inside Arg.
Arg toArg(SceneObject* v) { return Ref<SceneObject>(v); }

void invokeBinding(const EventBinding& b, const Arg* dynamicArg) {
    Behaviour* target = b.target.get();
    if (!target || !b.op) return; // its target was destroyed: nothing to call
    // A dynamic binding invoked without an event argument falls back to the stored one.
    b.op->call(*target, b.dynamic && dynamicArg ? *dynamicArg : b.arg);
}

namespace {
// The operation's declared kind, not the shape of the JSON, picks the reader. `binding` is used
// only for objects, whose value arrives through a callback.
bool readArg(Arg& out, ArgKind kind, const nlohmann::json& j, LoadContext& c, EventBinding* binding) {
    switch (kind) {
    case ArgKind::None:
        out = std::monostate{};
        return true;
    case ArgKind::Bool: {
        bool v = false;
        readBool(v, j, c);
        out = v;
        return true;
    }
    case ArgKind::Int: {
        int v = 0;
        readInt(v, j, c);
        out = v;
        return true;
    }
    case ArgKind::Float: {
        float v = 0;
        readFloat(v, j, c);
        out = v;
        return true;
    }
    case ArgKind::String: {
        std::string v;
        readString(v, j, c);
        out = v;
        return true;
    }
    case ArgKind::Vec3: {
        Vec3 v;
        // Fills x, y and z through one pointer, so this relies on the three floats lying next to
        // each other in Vec3.
        readFloats(&v.x, 3, j, c);
        out = v;
        return true;
    }
    case ArgKind::Object:
        // Starts as an empty reference and stays so if the callback gets null. The callback writes
        // through `binding`, which must therefore not move in memory.
        out = Ref<SceneObject>();
        c.resolveObject(j, [binding](SceneObject* o) {
            if (o) binding->arg = Ref<SceneObject>(o);
        });
        return true;
    }
    return false;
}
} // namespace

void readEventBindings(std::vector<EventBinding>& out, const nlohmann::json& j, LoadContext& c, bool hasDynamicArg) {
    out.clear();
    if (j.is_null()) return;
    if (!j.is_array()) {
        c.error("expected a list of bindings");
        return;
    }
    // Reserve first: fix-ups keep pointers to the bindings.
    out.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        LoadContext::PathScope scope(c, std::to_string(i));
        const nlohmann::json& e = j[i];
        if (!e.is_object() || !e.contains("behaviour") || !e["behaviour"].is_string() || !e.contains("op") ||
            !e["op"].is_string()) {
            c.error("a binding needs \"target\", \"behaviour\" and \"op\"");
            continue;
        }
        std::string typeName = e["behaviour"].get<std::string>();
        std::string opName = e["op"].get<std::string>();
        const TypeInfo* type = TypeRegistry::find(typeName);
        if (!type) {
            std::vector<std::string> names;
            for (const TypeInfo* t : TypeRegistry::all()) names.push_back(t->name);
            std::string near = closestName(typeName, names);
            c.error("unknown behaviour \"" + typeName + "\"" +
                    (near.empty() ? "" : "; did you mean \"" + near + "\"?"));
            continue;
        }
        const OpInfo* op = type->findOp(opName);
        if (!op) {
            std::vector<std::string> names;
            // Operations may be inherited, so the suggestions are gathered from the base types
            // too.
            for (const TypeInfo* t = type; t; t = t->base())
                for (const OpInfo& o : t->ops) names.push_back(o.name);
            std::string near = closestName(opName, names);
            c.error(typeName + " has no operation \"" + opName + "\"" +
                    (near.empty() ? "" : "; did you mean \"" + near + "\"?"));
            continue;
        }
        // At most one binding is added per JSON entry, so the reserved capacity is never exceeded
        // and `b` stays valid. Entries rejected above add nothing, which can leave the list
        // shorter than the JSON.
        out.push_back({});
        EventBinding* b = &out.back();
        b->op = op;
        if (e.contains("arg")) {
            LoadContext::PathScope a(c, "arg");
            readArg(b->arg, op->arg, e["arg"], c, b);
        } else if (op->arg != ArgKind::None) {
            // A written "arg" takes precedence: with "arg": 5 the operation gets 5 whatever the
            // event carries. The event's value is passed on only when "arg" is left out.
            if (hasDynamicArg) b->dynamic = true;
            else c.error("operation \"" + opName + "\" takes a " + argKindName(op->arg) + " argument: give \"arg\"");
        }
        nlohmann::json target = e.contains("target") ? e["target"] : nlohmann::json();
        if (target.is_null()) {
            c.error("a binding needs a \"target\" object");
            // The binding stays in the list without a target, and invokeBinding skips it.
            continue;
        }
        // Copied because the path in the context changes as the scopes close, while the callback
        // may still need it for its error message.
        std::string path = c.path;
        LoadContext* ctx = &c;
        c.resolveObject(target, [b, type, path, ctx](SceneObject* o) {
            if (!o) return;
            for (auto& beh : o->behaviours())
                for (const TypeInfo* t = beh->typeInfo(); t; t = t->base())
                    if (t == type) {
                        b->target = Ref<Behaviour>(beh.get());
                        return;
                    }
            reportMissingComponent(*ctx, path, type->name.c_str(), o);
        });
    }
}

void copyEventBindings(std::vector<EventBinding>& d, const std::vector<EventBinding>& s, const CopyContext& cc) {
    // Copies operations, flags and plain arguments as they are; the loop then replaces the targets
    // and object arguments, which would otherwise still refer to the source's objects.
    d = s;
    for (size_t i = 0; i < s.size(); ++i) {
        d[i].target = Ref<Behaviour>(cc.remap(s[i].target.get()));
        if (auto* r = std::get_if<Ref<SceneObject>>(&s[i].arg)) d[i].arg = Ref<SceneObject>(cc.remap(r->get()));
    }
}

} // namespace sb
