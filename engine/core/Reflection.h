// Reflection: each class registers its fields (name, type, default) and public
// operations (name, argument type) once, next to the class. The scene loader,
// template copies, delayed calls, event bindings and the validator all read
// that one registration.
#pragma once

#include "engine/core/Assert.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

namespace sb {

class SceneObject;
class SceneTransform;
class Behaviour;
struct TypeInfo;

// Scene data numbers beyond this magnitude are refused: no level needs them, and
// physics, navigation and drawing break on them.
constexpr double kMaxSceneMagnitude = 1e6;

// Base of every reflected class (behaviours, engine components, data assets).
class Reflected : public Trackable {
public:
    const TypeInfo* typeInfo() const { return type_; }
    void setTypeInfo(const TypeInfo* t) { type_ = t; }

private:
    const TypeInfo* type_ = nullptr;
};

// Base of shared data assets: they live in the data folder rather than in a scene,
// are loaded once per run on first reference, and every holder shares the instance.
class DataAsset : public Reflected {
public:
    // Called once when the asset is loaded ("enabled").
    virtual void onAssetLoaded() {}
};

// Argument of an operation called by name (delayed calls, event bindings).
using Arg = std::variant<std::monostate, bool, int, float, std::string, Vec3, Ref<SceneObject>>;
enum class ArgKind { None, Bool, Int, Float, String, Vec3, Object };
const char* argKindName(ArgKind k);

// What scene data reading needs from the loader: error reporting at the current
// JSON path and references resolved once every object exists.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // Reports a problem at the current JSON path.
    void error(const std::string& reason) {
        ++errors_;
        report(reason);
    }
    // How many problems have been reported so far (each counts, listed or not).
    size_t errorCount() const { return errors_; }
    // Resolves an object reference (an id, "id/Child/Path" or {"prefab": path}) once
    // all objects exist; `fix` receives the object, or nullptr after an error was reported.
    virtual void resolveObject(const nlohmann::json& ref, std::function<void(SceneObject*)> fix) = 0;
    // Loads (once per run) the data asset at `path` inside the data folder.
    virtual Reflected* resolveAsset(const std::string& path, const TypeInfo* expected) = 0;
    // The object whose fields are being read (for event bindings' default targets).
    virtual SceneObject* currentObject() = 0;
    // The data folder the file is read from (for fields naming other data files).
    virtual std::string dataDir() const = 0;

    std::string path; // current JSON path, e.g. "/objects/3/components/0/fields/speed"
    struct PathScope {
        LoadContext& c;
        size_t len;
        PathScope(LoadContext& ctx, std::string_view part) : c(ctx), len(ctx.path.size()) {
            c.path += '/';
            c.path += part;
        }
        ~PathScope() { c.path.resize(len); }
    };

protected:
    // Where a problem goes: a list of problems, a log line, ...
    virtual void report(const std::string& reason) = 0;

private:
    size_t errors_ = 0;
};

// Maps originals to copies while a template tree is copied; references to objects
// outside the copied tree keep their targets.
struct CopyContext {
    std::unordered_map<const Trackable*, Trackable*> map;
    template <class T>
    T* remap(T* p) const {
        if (!p) return nullptr;
        auto it = map.find(static_cast<const Trackable*>(p));
        return it == map.end() ? p : static_cast<T*>(it->second);
    }
};

// The values a number field of scene data may take, declared with the field:
// `atLeast(0)`, `above(0)` (0 itself refused), `between(0, 3)`. A value outside
// is a load error, so the loader, the validator and the schema agree on it.
struct FieldRange {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool minExclusive = false;
    bool contains(double v) const { return (minExclusive ? v > min : v >= min) && v <= max; }
    // "0..3", "at least 0", "above 0", "at most 1".
    std::string text() const;
};
constexpr FieldRange between(double lo, double hi) { return {lo, hi, false}; }
constexpr FieldRange atLeast(double lo) { return {lo, std::numeric_limits<double>::infinity(), false}; }
constexpr FieldRange above(double lo) { return {lo, std::numeric_limits<double>::infinity(), true}; }

struct FieldInfo {
    std::string name;
    std::string typeName;
    bool required = false;
    // What the field means to a designer, with its unit ("game seconds from the win to its panel").
    std::string meaning;
    // For numbers (and lists of numbers): the values scene data may give; none when any number goes.
    std::optional<FieldRange> range;
    std::function<void(Reflected&, const nlohmann::json&, LoadContext&)> read;
    std::function<void(Reflected& dst, const Reflected& src, const CopyContext&)> copy;
    // For required fields: whether a value (a live reference) is present.
    std::function<bool(const Reflected&)> isSet;
    // The JSON Schema of the value in scene data, and the value of an instance as
    // scene data would write it (null when it has no plain form): the schema
    // command and the field reference are generated from these.
    std::function<nlohmann::json()> schema;
    std::function<nlohmann::json(const Reflected&)> value;
};

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Reflected&, const Arg&)> call;
};

struct TypeInfo {
    std::string name;
    std::string baseName; // resolved lazily: registration order across files is unknown
    std::function<std::unique_ptr<Reflected>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    // A scene holds at most one object with this type (the game root's controller).
    bool onePerScene = false;
    // More than this many in one scene is more work than a phone does in a frame:
    // the validator says so, naming `budgetReason` (0: no limit).
    size_t sceneBudget = 0;
    std::string budgetReason;
    // Checks the values read from scene data as a whole; returns why they cannot
    // work ("" when they can). The loader and the validator report it.
    std::function<std::string(const Reflected&)> check;

    const TypeInfo* base() const;
    // Searches this type, then its bases.
    const OpInfo* findOp(std::string_view name) const;
    const FieldInfo* findField(std::string_view name) const;
    // Every field, bases first.
    void forEachField(const std::function<void(const FieldInfo&)>& fn) const;
};

class TypeRegistry {
public:
    static const TypeInfo* find(std::string_view name);
    static TypeInfo& add(const std::string& name);
    static std::vector<const TypeInfo*> all();
    // The registration of a C++ class, for objects made in code rather than from data.
    static const TypeInfo* findNative(std::type_index type);
    static void bindNative(std::type_index type, const TypeInfo* info);
};

// ---------------------------------------------------------------------------
// Field codecs: how a field type is read from JSON and copied.

// "unknown value \"x\"; did you mean \"y\"? (one of a, b, c)".
std::string enumValueError(const std::string& got, const std::vector<std::string>& allowed);

template <class T, class = void>
struct FieldCodec; // specialised per supported type; a missing one fails to compile

void readBool(bool& out, const nlohmann::json& j, LoadContext& c);
void readInt(int& out, const nlohmann::json& j, LoadContext& c);
void readFloat(float& out, const nlohmann::json& j, LoadContext& c);
void readString(std::string& out, const nlohmann::json& j, LoadContext& c);
bool readFloats(float* out, int n, const nlohmann::json& j, LoadContext& c);

template <>
struct FieldCodec<bool> {
    static constexpr const char* name = "bool";
    static void read(bool& v, const nlohmann::json& j, LoadContext& c) { readBool(v, j, c); }
};
template <>
struct FieldCodec<int> {
    static constexpr const char* name = "int";
    static void read(int& v, const nlohmann::json& j, LoadContext& c) { readInt(v, j, c); }
};
template <>
struct FieldCodec<float> {
    static constexpr const char* name = "float";
    static void read(float& v, const nlohmann::json& j, LoadContext& c) { readFloat(v, j, c); }
};
template <>
struct FieldCodec<std::string> {
    static constexpr const char* name = "text";
    static void read(std::string& v, const nlohmann::json& j, LoadContext& c) { readString(v, j, c); }
};
template <>
struct FieldCodec<Vec2> {
    static constexpr const char* name = "Vec2";
    static void read(Vec2& v, const nlohmann::json& j, LoadContext& c) { readFloats(&v.x, 2, j, c); }
};
template <>
struct FieldCodec<Vec3> {
    static constexpr const char* name = "Vec3";
    static void read(Vec3& v, const nlohmann::json& j, LoadContext& c) { readFloats(&v.x, 3, j, c); }
};
// Rotations in scene data are Euler angles in degrees.
template <>
struct FieldCodec<Quat> {
    static constexpr const char* name = "rotation";
    static void read(Quat& v, const nlohmann::json& j, LoadContext& c) {
        Vec3 e;
        if (readFloats(&e.x, 3, j, c)) v = Quat::fromEuler(e);
    }
};
// Colours as [r, g, b] or [r, g, b, a] in 0..1.
template <>
struct FieldCodec<ColorRgba> {
    static constexpr const char* name = "colour";
    static void read(ColorRgba& v, const nlohmann::json& j, LoadContext& c);
};

// Enumerations: a number, or a name when the enum provides `enumNames(E)` (found by ADL)
// returning a list of names indexed by value.
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr const char* name = "enum";
    static void read(E& v, const nlohmann::json& j, LoadContext& c) {
        if constexpr (requires { enumNames(E{}); }) {
            if (j.is_string()) {
                int i = 0;
                for (const char* n : enumNames(E{})) {
                    if (j.get<std::string>() == n) {
                        v = E(i);
                        return;
                    }
                    ++i;
                }
                std::vector<std::string> allowed;
                for (const char* n : enumNames(E{})) allowed.push_back(n);
                c.error(enumValueError(j.get<std::string>(), allowed));
                return;
            }
        }
        int i = int(v);
        readInt(i, j, c);
        if constexpr (requires { enumNames(E{}); }) {
            int count = int(std::size(enumNames(E{})));
            if (i < 0 || i >= count) {
                c.error("value " + std::to_string(i) + " is out of range 0.." + std::to_string(count - 1));
                return;
            }
        }
        v = E(i);
    }
};

template <class U>
struct FieldCodec<std::vector<U>> {
    static constexpr const char* name = "list";
    static void read(std::vector<U>& v, const nlohmann::json& j, LoadContext& c) {
        if (!j.is_array()) {
            c.error("expected a list");
            return;
        }
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            LoadContext::PathScope s(c, std::to_string(i));
            FieldCodec<U>::read(v[i], j[i], c);
        }
    }
    static void copy(std::vector<U>& d, const std::vector<U>& s, const CopyContext& cc) {
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) copyField(d[i], s[i], cc);
    }
};

// Copies a field value, remapping references into the copied tree.
template <class T>
void copyField(T& dst, const T& src, const CopyContext& cc) {
    if constexpr (requires { FieldCodec<T>::copy(dst, src, cc); }) FieldCodec<T>::copy(dst, src, cc);
    else dst = src;
}

template <class T>
bool fieldIsSet(const T& v) {
    if constexpr (requires { v.get(); }) return v.get() != nullptr;
    else return true;
}

// Object references: a number (object id), "id/Child/Path", {"id": n}, {"prefab": "prefabs/x.json"},
// or null. Component references take the first component of that type on the object;
// data assets are {"asset": "assets/x.json"}.
void resolveRefField(const nlohmann::json& j, LoadContext& c, std::function<void(SceneObject*)> fix);
void reportMissingComponent(LoadContext& c, const std::string& path, const char* typeName, SceneObject* o);
std::string objectRefText(const nlohmann::json& j);

template <class T>
struct RefTarget; // how a Ref<T> is found on an object; defined in SceneObject.h

template <class T>
struct FieldCodec<Ref<T>> {
    static constexpr const char* name = "reference";
    static void read(Ref<T>& r, const nlohmann::json& j, LoadContext& c) {
        r.reset();
        if (j.is_null()) return;
        if constexpr (std::is_base_of_v<DataAsset, T>) {
            if (!j.is_object() || !j.contains("asset") || !j["asset"].is_string()) {
                c.error("expected {\"asset\": path}");
                return;
            }
            const TypeInfo* expected = TypeRegistry::findNative(std::type_index(typeid(T)));
            Reflected* a = c.resolveAsset(j["asset"].get<std::string>(), expected);
            r = Ref<T>(dynamic_cast<T*>(a));
            if (a && !r) c.error("asset is not a " + (expected ? expected->name : std::string("data asset")));
        } else {
            std::string path = c.path;
            Ref<T>* slot = &r;
            LoadContext* ctx = &c;
            resolveRefField(j, c, [slot, path, ctx](SceneObject* o) {
                if (!o) return;
                T* t = RefTarget<T>::find(o);
                if (!t) {
                    reportMissingComponent(*ctx, path, RefTarget<T>::typeName(), o);
                    return;
                }
                *slot = Ref<T>(t);
            });
        }
    }
    static void copy(Ref<T>& d, const Ref<T>& s, const CopyContext& cc) { d = Ref<T>(cc.remap(s.get())); }
};

template <class T>
struct ListOf {
    static constexpr bool value = false;
};
template <class U>
struct ListOf<std::vector<U>> {
    static constexpr bool value = true;
    using Item = U;
};
template <class T>
struct RefOf {
    static constexpr bool value = false;
};
template <class U>
struct RefOf<Ref<U>> {
    static constexpr bool value = true;
    using Target = U;
};

// An enumeration read by the general enum codec (a number or its name), not by
// a codec of its own (flag sets written as lists of names).
template <class T>
constexpr bool isPlainEnum() {
    return std::string_view(FieldCodec<T>::name) == "enum";
}

// The JSON Schema of a field type. Plain values are described here; every other
// type refers to a definition named after its codec ("#/$defs/event", ...), which
// the schema command supplies.
template <class T>
nlohmann::json fieldSchema() {
    using nlohmann::json;
    if constexpr (std::is_same_v<T, bool>) return json{{"type", "boolean"}};
    else if constexpr (std::is_same_v<T, int>) return json{{"type", "integer"}};
    else if constexpr (std::is_same_v<T, float>) return json{{"type", "number"}};
    else if constexpr (std::is_same_v<T, std::string>) return json{{"type", "string"}};
    else if constexpr (std::is_enum_v<T> && isPlainEnum<T>()) {
        if constexpr (requires { enumNames(T{}); }) {
            json names = json::array();
            for (const char* n : enumNames(T{})) names.push_back(n);
            return json{
                {"oneOf", json::array({json{{"enum", names}},
                                       json{{"type", "integer"}, {"minimum", 0}, {"maximum", names.size() - 1}}})}};
        } else {
            return json{{"type", "integer"}};
        }
    } else if constexpr (ListOf<T>::value) {
        return json{{"type", "array"}, {"items", fieldSchema<typename ListOf<T>::Item>()}};
    } else if constexpr (RefOf<T>::value) {
        if constexpr (std::is_base_of_v<DataAsset, typename RefOf<T>::Target>) return json{{"$ref", "#/$defs/asset"}};
        else return json{{"$ref", "#/$defs/reference"}};
    } else {
        return json{{"$ref", std::string("#/$defs/") + FieldCodec<T>::name}};
    }
}

// A field value as scene data writes it; null for types without a plain form.
template <class T>
nlohmann::json fieldJson(const T& v) {
    using nlohmann::json;
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                  std::is_same_v<T, std::string>)
        return json(v);
    else if constexpr (std::is_same_v<T, Vec2>) return json::array({v.x, v.y});
    else if constexpr (std::is_same_v<T, Vec3>) return json::array({v.x, v.y, v.z});
    else if constexpr (std::is_same_v<T, Quat>) {
        Vec3 e = v.euler();
        return json::array({e.x, e.y, e.z});
    } else if constexpr (std::is_same_v<T, ColorRgba>) return json::array({v.r, v.g, v.b, v.a});
    else if constexpr (std::is_enum_v<T> && isPlainEnum<T>()) {
        if constexpr (requires { enumNames(T{}); }) {
            int i = 0;
            for (const char* n : enumNames(T{}))
                if (i++ == int(v)) return json(n);
        }
        return json(int(v));
    } else if constexpr (ListOf<T>::value) {
        json a = json::array();
        for (const auto& e : v) {
            json j = fieldJson(e);
            if (j.is_null()) return nullptr;
            a.push_back(std::move(j));
        }
        return a;
    } else if constexpr (RefOf<T>::value) {
        return nullptr; // a reference is never set by default
    } else {
        return nullptr;
    }
}

template <class T>
struct RangedNumber {
    static constexpr bool value = std::is_same_v<T, int> || std::is_same_v<T, float>;
};
template <class U>
struct RangedNumber<std::vector<U>> {
    static constexpr bool value = RangedNumber<U>::value;
};

// "must be 0..3 (stars revealed on a win); got 7".
std::string rangeError(const FieldRange& range, const std::string& meaning, double got);

// Reads `v` and refuses a number (or any number of a list) outside `range`;
// true when `v` holds a value to keep.
template <class F>
bool readInRange(F& v, const nlohmann::json& j, LoadContext& c, const FieldRange& range, const std::string& meaning) {
    size_t before = c.errorCount();
    FieldCodec<F>::read(v, j, c);
    if (c.errorCount() != before) return false;
    if constexpr (RangedNumber<F>::value && ListOf<F>::value) {
        for (size_t i = 0; i < v.size(); ++i)
            if (!range.contains(double(v[i]))) {
                LoadContext::PathScope s(c, std::to_string(i));
                c.error(rangeError(range, meaning, double(v[i])));
                return false;
            }
    } else if constexpr (RangedNumber<F>::value) {
        if (!range.contains(double(v))) {
            c.error(rangeError(range, meaning, double(v)));
            return false;
        }
    }
    return true;
}

// Builder returned by registration; see SB_REGISTER below.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class F, class C>
    TypeBuilder& field(const char* name, F C::*member) {
        return field(name, member, std::optional<FieldRange>(), "");
    }
    // A field with what it means (and its unit), for the schema, the field reference and messages.
    template <class F, class C>
    TypeBuilder& field(const char* name, F C::*member, const char* meaning) {
        return field(name, member, std::optional<FieldRange>(), meaning);
    }
    // A number field (or a list of numbers) with the values it may take and what it means:
    //   t.field("money", &LevelOutcome::money, atLeast(0), "awarded on a win");
    template <class F, class C>
    TypeBuilder& field(const char* name, F C::*member, FieldRange range, const char* meaning) {
        static_assert(RangedNumber<F>::value, "a range is for int and float fields, or lists of them");
        return field(name, member, std::optional<FieldRange>(range), meaning);
    }
    template <class F, class C>
    TypeBuilder& field(const char* name, F C::*member, std::optional<FieldRange> range, const char* meaning) {
        static_assert(std::is_base_of_v<C, T>);
        FieldInfo f;
        f.name = name;
        f.typeName = FieldCodec<F>::name;
        f.meaning = meaning ? meaning : "";
        f.range = range;
        f.read = [member, range, meaning = f.meaning](Reflected& o, const nlohmann::json& j, LoadContext& c) {
            F& slot = static_cast<T&>(o).*member;
            if (!range) {
                FieldCodec<F>::read(slot, j, c);
                return;
            }
            // Read into a copy, so a value outside the range leaves the default in place.
            F value = slot;
            if (readInRange(value, j, c, *range, meaning)) slot = std::move(value);
        };
        f.copy = [member](Reflected& d, const Reflected& s, const CopyContext& cc) {
            copyField(static_cast<T&>(d).*member, static_cast<const T&>(s).*member, cc);
        };
        f.isSet = [member](const Reflected& o) { return fieldIsSet(static_cast<const T&>(o).*member); };
        f.schema = [range, meaning = f.meaning] {
            nlohmann::json s = fieldSchema<F>();
            if (range) {
                nlohmann::json& n = s.contains("items") ? s["items"] : s;
                if (std::isfinite(range->min))
                    (range->minExclusive ? n["exclusiveMinimum"] : n["minimum"]) = range->min;
                if (std::isfinite(range->max)) n["maximum"] = range->max;
            }
            if (!meaning.empty()) s["description"] = meaning;
            return s;
        };
        f.value = [member](const Reflected& o) { return fieldJson(static_cast<const T&>(o).*member); };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    // Marks the field registered last as required: the validator reports it when absent.
    TypeBuilder& required() {
        SB_ASSERT(!info_.fields.empty(), "required() marks the field registered last: register a field first");
        info_.fields.back().required = true;
        return *this;
    }

    // A scene may hold only one of this type; a second is a load error.
    TypeBuilder& onePerScene() {
        info_.onePerScene = true;
        return *this;
    }
    // The validator reports a scene with more than `n` of this type, for `reason`.
    TypeBuilder& sceneBudget(size_t n, const char* reason) {
        info_.sceneBudget = n;
        info_.budgetReason = reason;
        return *this;
    }
    // `fn(const T&)` returns why the values read cannot work, or "" when they can.
    template <class F>
    TypeBuilder& check(F fn) {
        info_.check = [fn](const Reflected& o) { return std::string(fn(static_cast<const T&>(o))); };
        return *this;
    }

    template <class C>
    TypeBuilder& op(const char* name, void (C::*fn)()) {
        info_.ops.push_back({name, ArgKind::None, [fn](Reflected& o, const Arg&) { (static_cast<T&>(o).*fn)(); }});
        return *this;
    }
    template <class C, class A>
    TypeBuilder& op(const char* name, void (C::*fn)(A)) {
        using D = std::decay_t<A>;
        OpInfo info{name, argKindOf<D>(), nullptr};
        info.call = [fn](Reflected& o, const Arg& a) { (static_cast<T&>(o).*fn)(argAs<D>(a)); };
        info_.ops.push_back(std::move(info));
        return *this;
    }

private:
    template <class D>
    static constexpr ArgKind argKindOf() {
        if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
        else if constexpr (std::is_same_v<D, int> || std::is_enum_v<D>) return ArgKind::Int;
        else if constexpr (std::is_same_v<D, float>) return ArgKind::Float;
        else if constexpr (std::is_same_v<D, std::string>) return ArgKind::String;
        else if constexpr (std::is_same_v<D, Vec3>) return ArgKind::Vec3;
        else {
            static_assert(std::is_same_v<D, SceneObject*>, "unsupported operation argument type");
            return ArgKind::Object;
        }
    }
    template <class D>
    static D argAs(const Arg& a) {
        if constexpr (std::is_same_v<D, SceneObject*>) {
            auto* r = std::get_if<Ref<SceneObject>>(&a);
            return r ? r->get() : nullptr;
        } else if constexpr (std::is_same_v<D, bool> || std::is_same_v<D, int> || std::is_same_v<D, float> ||
                             std::is_enum_v<D>) {
            if (auto* b = std::get_if<bool>(&a)) return D(*b);
            if (auto* i = std::get_if<int>(&a)) return D(*i);
            if (auto* f = std::get_if<float>(&a)) return D(*f);
            return D{};
        } else {
            auto* v = std::get_if<D>(&a);
            return v ? *v : D{};
        }
    }

    TypeInfo& info_;
};

template <class T>
TypeBuilder<T> registerType(const char* name, const char* baseName) {
    TypeInfo& info = TypeRegistry::add(name);
    TypeRegistry::bindNative(std::type_index(typeid(T)), &info);
    info.baseName = baseName ? baseName : "";
    if constexpr (!std::is_abstract_v<T>)
        info.create = [&info] {
            auto made = std::make_unique<T>();
            if constexpr (requires(T & b) { b.template madeAs<T>(); }) made->template madeAs<T>();
            std::unique_ptr<Reflected> p = std::move(made);
            p->setTypeInfo(&info);
            return p;
        };
    return TypeBuilder<T>(info);
}

// Registers a class once, in its .cpp file:
//   SB_REGISTER(GameController, Behaviour) { t.field("currentLevel", &GameController::currentLevel); }
// The libraries holding registrations are linked whole so that no registration is dropped.
#define SB_REGISTER(Type, Base)                                                                                        \
    static void sbRegister_##Type(::sb::TypeBuilder<Type>& t);                                                         \
    [[maybe_unused]] static const bool sbRegistered_##Type = [] {                                                      \
        auto builder = ::sb::registerType<Type>(#Type, #Base);                                                         \
        sbRegister_##Type(builder);                                                                                    \
        return true;                                                                                                   \
    }();                                                                                                               \
    static void sbRegister_##Type([[maybe_unused]] ::sb::TypeBuilder<Type>& t)

} // namespace sb
