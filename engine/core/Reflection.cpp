/*
 * Keeps the registry of type descriptions, found by name or by C++ type, and reads JSON values
 * into fields. A description names its base, and lookups of operations and fields climb that chain
 * through the registry. The readers share one contract: a good value goes to `out`, while a bad
 * one is reported through the LoadContext and leaves `out` as it was. The text helpers build the
 * messages for values that are out of range or not in a list.
 */
#include "engine/core/Reflection.h"

#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace sb {

namespace {
struct Registry {
    // Owns the descriptions; each sits in its own allocation, so pointers given out stay valid as
    // types are added. `std::less<>` lets `find` take a string_view without building a string.
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types;
    // Points to descriptions without owning them.
    std::unordered_map<std::type_index, const TypeInfo*> natives;
};
Registry& registry() {
    // Built on first use, so types can register during static initialisation whatever the order of
    // the source files.
    static Registry r;
    return r;
}
} // namespace

const char* argKindName(ArgKind k) {
    switch (k) {
    case ArgKind::None:
        return "none";
    case ArgKind::Bool:
        return "bool";
    case ArgKind::Int:
        return "int";
    case ArgKind::Float:
        return "float";
    case ArgKind::String:
        return "text";
    case ArgKind::Vec3:
        return "Vec3";
    case ArgKind::Object:
        return "object";
    }
    return "none";
}

// Looked up by name at each call, so a base may be registered after its derived type. An
// unregistered base gives nullptr and ends the chain like having none.
const TypeInfo* TypeInfo::base() const { return baseName.empty() ? nullptr : TypeRegistry::find(baseName); }

// Starts at the type itself, so its own operation hides one of the same name in a base. The chain
// must not loop, or a search for an absent name would never end.
const OpInfo* TypeInfo::findOp(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base())
        for (auto& o : t->ops)
            if (o.name == n) return &o;
    return nullptr;
}

const FieldInfo* TypeInfo::findField(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base())
        for (auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

// Base fields come first, the reverse of `findField`. A name declared in both base and derived
// type is visited twice.
void TypeInfo::forEachField(const std::function<void(const FieldInfo&)>& fn) const {
    if (const TypeInfo* b = base()) b->forEachField(fn);
    for (auto& f : fields) fn(f);
}

const TypeInfo* TypeRegistry::find(std::string_view name) {
    auto& r = registry();
    auto it = r.types.find(name);
    return it == r.types.end() ? nullptr : it->second.get();
}

// The caller fills in the returned description; only its name is set here.
TypeInfo& TypeRegistry::add(const std::string& name) {
    auto& slot = registry().types[name];
    // Two classes under one name would merge their fields and operations silently.
    SB_ASSERT(!slot, "a type name is registered twice");
    slot = std::make_unique<TypeInfo>();
    slot->name = name;
    return *slot;
}

// In name order, since the map is sorted, and so independent of registration order.
std::vector<const TypeInfo*> TypeRegistry::all() {
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : registry().types) out.push_back(t.get());
    return out;
}

const TypeInfo* TypeRegistry::findNative(std::type_index type) {
    auto& n = registry().natives;
    auto it = n.find(type);
    return it == n.end() ? nullptr : it->second;
}

// A second binding of the same type replaces the first. `info` must outlive its use, as
// descriptions made by `add` do.
void TypeRegistry::bindNative(std::type_index type, const TypeInfo* info) { registry().natives[type] = info; }

// Only true and false: the schema takes nothing else, and 0 or 1 in a switch is
// more likely a slip for a number field than a way to write a switch.
void readBool(bool& out, const nlohmann::json& j, LoadContext& c) {
    if (j.is_boolean()) out = j.get<bool>();
    else c.error("expected true or false, got " + j.dump().substr(0, 40));
}

namespace {
// %g keeps six significant digits: 0.25 gives "0.25" and 1000000 gives "1e+06".
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}
} // namespace

std::string FieldRange::text() const {
    const bool hasMin = std::isfinite(min), hasMax = std::isfinite(max);
    // Tested first because "0..10" would wrongly include the lower end: min 0 exclusive with max
    // 10 gives "above 0 and at most 10". An infinite limit counts as no limit.
    if (minExclusive) return "above " + number(min) + (hasMax ? " and at most " + number(max) : "");
    if (hasMin && hasMax) return number(min) + ".." + number(max);
    if (hasMin) return "at least " + number(min);
    if (hasMax) return "at most " + number(max);
    return "any number";
}

// With the range 0..10, the meaning "seconds" and the value 12: "must be 0..10 (seconds); got 12".
std::string rangeError(const FieldRange& range, const std::string& meaning, double got) {
    return "must be " + range.text() + (meaning.empty() ? "" : " (" + meaning + ")") + "; got " + number(got);
}

std::string enumValueError(const std::string& got, const std::vector<std::string>& allowed) {
    std::string list;
    for (const std::string& n : allowed) list += (list.empty() ? "" : ", ") + n;
    // The whole text is compared, though the message quotes only its first 60 characters. An empty
    // result leaves the suggestion out.
    std::string near = closestName(got, allowed);
    return "unknown value \"" + got.substr(0, 60) + "\"" + (near.empty() ? "" : "; did you mean \"" + near + "\"?") +
           " (one of " + list + ")";
}

void readInt(int& out, const nlohmann::json& j, LoadContext& c) {
    if (j.is_number_integer()) {
        int64_t v = j.get<int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) {
            c.error("integer out of range");
            return;
        }
        out = int(v);
    } else if (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>() &&
               std::fabs(j.get<double>()) < 2e9) {
        // Whole numbers written as floats are taken, so 3.0 gives 3 and 2.5 is refused. The 2e9
        // bound keeps the cast inside the int range.
        out = int(j.get<double>());
    } else {
        c.error("expected an integer");
    }
}

void readFloat(float& out, const nlohmann::json& j, LoadContext& c) {
    if (!j.is_number()) {
        c.error("expected a number");
        return;
    }
    double v = j.get<double>();
    // Checked as a double, before narrowing to float.
    if (!std::isfinite(v) || std::fabs(v) > kMaxSceneMagnitude) {
        c.error("number out of range (at most 1,000,000 either way)");
        return;
    }
    out = float(v);
}

void readString(std::string& out, const nlohmann::json& j, LoadContext& c) {
    if (j.is_string()) out = j.get<std::string>();
    else c.error("expected a text");
}

bool readFloats(float* out, int n, const nlohmann::json& j, LoadContext& c) {
    if (!j.is_array() || int(j.size()) != n) {
        c.error("expected a list of " + std::to_string(n) + " numbers");
        return false;
    }
    // Room for four, so `n` must not exceed 4. Values gather here first, so a bad third number
    // does not leave `out` half changed.
    float tmp[4];
    for (int i = 0; i < n; ++i) {
        if (!j[size_t(i)].is_number() || !std::isfinite(j[size_t(i)].get<double>()) ||
            std::fabs(j[size_t(i)].get<double>()) > kMaxSceneMagnitude) {
            c.error("expected a list of " + std::to_string(n) + " numbers");
            return false;
        }
        tmp[i] = float(j[size_t(i)].get<double>());
    }
    for (int i = 0; i < n; ++i) out[i] = tmp[i];
    return true;
}

// Channels are 0..1: the schema says so, and a channel above 1 would be clamped
// by the drawing without a word.
void FieldCodec<ColorRgba>::read(ColorRgba& v, const nlohmann::json& j, LoadContext& c) {
    float ch[4] = {0, 0, 0, 1};
    // Three numbers leave alpha at 1. Anything else is read as four, so the error for a wrong
    // length asks for 4 numbers.
    const int n = j.is_array() && j.size() == 3 ? 3 : 4;
    if (!readFloats(ch, n, j, c)) return;
    for (int i = 0; i < n; ++i)
        if (!(ch[i] >= 0 && ch[i] <= 1)) {
            // Puts the channel index on the path while the error is reported: [0.5, 2, 0, 1] is
            // reported at index 1.
            LoadContext::PathScope s(c, std::to_string(i));
            c.error("a colour channel must be 0..1; got " + number(ch[i]));
            return;
        }
    v = {ch[0], ch[1], ch[2], ch[3]};
}

// Whatever `fix` captures must stay valid until the context has called or dropped it.
void resolveRefField(const nlohmann::json& j, LoadContext& c, std::function<void(SceneObject*)> fix) {
    c.resolveObject(j, std::move(fix));
}

std::string objectRefText(const nlohmann::json& j) { return j.dump(); }

// Takes the path of the field as an argument and puts it in place just for this error, then
// restores the context's own, so later errors keep their position. `o` must not be null.
void reportMissingComponent(LoadContext& c, const std::string& path, const char* typeName, SceneObject* o) {
    std::string saved = c.path;
    c.path = path;
    c.error("object \"" + o->path() + "\" has no " + typeName);
    c.path = saved;
}

} // namespace sb
