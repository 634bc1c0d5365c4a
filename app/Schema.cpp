#include "app/Schema.h"

#include "app/OutsideFile.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

namespace sb {

using nlohmann::json;

namespace {

json numbers(int n, const char* what) {
    return {
        {"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", n}, {"maxItems", n}, {"description", what}};
}

// The definitions the field schemas refer to by codec name.
json baseDefs() {
    json d;
    d["bool"] = {{"type", "boolean"}};
    d["Vec2"] = numbers(2, "[x, y]");
    d["Vec3"] = numbers(3, "[x, y, z]");
    d["rotation"] = numbers(3, "Euler angles in degrees [x, y, z]");
    d["colour"] = {{"type", "array"},
                   {"items", {{"type", "number"}, {"minimum", 0}, {"maximum", 1}}},
                   {"minItems", 3},
                   {"maxItems", 4},
                   {"description", "[r, g, b] or [r, g, b, a] in 0..1"}};
    d["reference"] = {
        {"description", "an object: its id, \"id/Child/Path\", {\"id\": n, \"path\": p}, {\"prefab\": path} or null"},
        {"anyOf", json::array({{{"type", "integer"}, {"minimum", 0}},
                               {{"type", "string"}, {"pattern", "^[0-9]+(/.+)?$"}},
                               {{"type", "object"},
                                {"properties", {{"id", {{"type", "integer"}}}, {"path", {{"type", "string"}}}}},
                                {"required", {"id"}},
                                {"additionalProperties", false}},
                               {{"type", "object"},
                                {"properties", {{"prefab", {{"type", "string"}}}}},
                                {"required", {"prefab"}},
                                {"additionalProperties", false}},
                               {{"type", "null"}}})}};
    d["asset"] = {{"description", "a shared data asset {\"asset\": \"assets/x.json\"} or null"},
                  {"anyOf", json::array({{{"type", "object"},
                                          {"properties", {{"asset", {{"type", "string"}}}}},
                                          {"required", {"asset"}},
                                          {"additionalProperties", false}},
                                         {{"type", "null"}}})}};
    d["event"] = {{"description", "listeners called in order: {\"target\": object, \"behaviour\": type, \"op\": "
                                  "operation, \"arg\": value}"},
                  {"type", "array"},
                  {"items",
                   {{"type", "object"},
                    {"properties",
                     {{"target", {{"$ref", "#/$defs/reference"}}},
                      {"behaviour", {{"type", "string"}}},
                      {"op", {{"type", "string"}}}}},
                    {"required", {"behaviour", "op"}}}}};
    return d;
}

// Every codec name a field schema refers to.
void collectRefs(const json& s, std::set<std::string>& out) {
    if (s.is_object()) {
        for (auto it = s.begin(); it != s.end(); ++it) {
            if (it.key() == "$ref" && it->is_string()) {
                std::string r = it->get<std::string>();
                const std::string prefix = "#/$defs/";
                if (r.rfind(prefix, 0) == 0) out.insert(r.substr(prefix.size()));
            }
            collectRefs(*it, out);
        }
    } else if (s.is_array()) {
        for (auto& e : s) collectRefs(e, out);
    }
}

struct TypeEntry {
    const TypeInfo* type;
    bool asset;
};

std::vector<TypeEntry> concreteTypes() {
    std::vector<TypeEntry> out;
    for (const TypeInfo* t : TypeRegistry::all()) {
        if (!t->create) continue;
        std::unique_ptr<Reflected> made = t->create();
        bool asset = dynamic_cast<DataAsset*>(made.get()) != nullptr;
        bool behaviour = dynamic_cast<Behaviour*>(made.get()) != nullptr;
        if (asset || behaviour) out.push_back({t, asset});
    }
    std::sort(out.begin(), out.end(),
              [](const TypeEntry& a, const TypeEntry& b) { return a.type->name < b.type->name; });
    return out;
}

// Floats read back as doubles show every binary digit (0.1 as 0.10000000149011612):
// a default reads as the value a person would write.
void tidyNumbers(json& j) {
    if (j.is_number_float()) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.6g", j.get<double>());
        j = std::strtod(buf, nullptr);
    } else if (j.is_array() || j.is_object()) {
        for (auto& e : j) tidyNumbers(e);
    }
}

json fieldsSchema(const TypeInfo& t, const Reflected& instance) {
    json props = json::object();
    t.forEachField([&](const FieldInfo& f) {
        json s = f.schema ? f.schema() : json::object();
        json value = f.value ? f.value(instance) : json();
        tidyNumbers(value);
        if (!value.is_null()) s["default"] = value;
        if (f.required)
            s["description"] = f.meaning.empty() ? "required: the scene must set it" : f.meaning + "; required";
        props[f.name] = s;
    });
    return {{"type", "object"}, {"properties", props}, {"additionalProperties", false}};
}

// One branch per type: the fields object of a component (or asset) of that type.
json typedBranches(const std::vector<TypeEntry>& types, bool assets) {
    json all = json::array();
    for (const TypeEntry& e : types) {
        if (e.asset != assets) continue;
        all.push_back({{"if", {{"properties", {{"type", {{"const", e.type->name}}}}}}},
                       {"then", {{"properties", {{"fields", {{"$ref", "#/$defs/fields/" + e.type->name}}}}}}}});
    }
    return all;
}

std::string typeText(const json& s) {
    if (s.contains("$ref")) {
        std::string r = s["$ref"].get<std::string>();
        return r.substr(r.rfind('/') + 1);
    }
    if (s.contains("oneOf")) {
        std::string names;
        for (auto& n : s["oneOf"][0]["enum"]) names += (names.empty() ? "" : ", ") + n.get<std::string>();
        return "one of " + names;
    }
    if (s.value("type", "") == "array") return "list of " + typeText(s["items"]);
    std::string t = s.value("type", "any");
    if (t == "boolean") return "bool";
    if (t == "integer") return "int";
    if (t == "number") return "float";
    if (t == "string") return "text";
    return t;
}

} // namespace

json sceneSchema() {
    std::vector<TypeEntry> types = concreteTypes();
    json defs = baseDefs();
    json fieldDefs = json::object();
    json behaviourNames = json::array(), assetNames = json::array();
    std::set<std::string> used;
    for (const TypeEntry& e : types) {
        std::unique_ptr<Reflected> instance = e.type->create();
        json f = fieldsSchema(*e.type, *instance);
        collectRefs(f, used);
        fieldDefs[e.type->name] = f;
        (e.asset ? assetNames : behaviourNames).push_back(e.type->name);
    }
    defs["fields"] = fieldDefs;
    // Values with a form of their own (curves, gradients, clips, ...) are checked by the loader.
    for (const std::string& name : used)
        if (!defs.contains(name)) defs[name] = {{"description", name + ": checked by snackbox validate"}};

    defs["component"] = {{"type", "object"},
                         {"properties",
                          {{"type", {{"enum", behaviourNames}}},
                           {"enabled", {{"type", "boolean"}, {"default", true}}},
                           {"fields", {{"type", "object"}}}}},
                         {"required", {"type"}},
                         {"additionalProperties", false},
                         {"allOf", typedBranches(types, false)}};
    defs["override"] = {{"type", "object"},
                        {"properties",
                         {{"path", {{"type", "string"}}},
                          {"active", {{"type", "boolean"}}},
                          {"components", {{"type", "array"}, {"items", {{"$ref", "#/$defs/component"}}}}}}},
                        {"required", {"path"}},
                        {"additionalProperties", false}};
    defs["object"] = {
        {"type", "object"},
        {"properties",
         {{"id", {{"type", "integer"}, {"description", "unique in the file; references name objects by it"}}},
          {"name", {{"type", "string"}}},
          {"tag", {{"type", "string"}}},
          {"layer", {{"type", "integer"}, {"minimum", 0}, {"maximum", 31}}},
          {"active", {{"type", "boolean"}, {"default", true}}},
          {"position", {{"$ref", "#/$defs/Vec3"}}},
          {"rotation", {{"$ref", "#/$defs/rotation"}}},
          {"scale", {{"$ref", "#/$defs/Vec3"}}},
          {"prefab", {{"type", "string"}, {"description", "a copy of this prefab file, changed by the rest"}}},
          {"components", {{"type", "array"}, {"items", {{"$ref", "#/$defs/component"}}}}},
          {"children", {{"type", "array"}, {"items", {{"$ref", "#/$defs/object"}}}}},
          {"overrides", {{"type", "array"}, {"items", {{"$ref", "#/$defs/override"}}}}}}},
        {"additionalProperties", false}};
    defs["sceneFile"] = {
        {"type", "object"},
        {"properties",
         {{"name", {{"type", "string"}}},
          {"generator",
           {{"type", "string"},
            {"description", "the script in tools/data that writes this file; edit the script, not the file"}}},
          {"objects", {{"type", "array"}, {"items", {{"$ref", "#/$defs/object"}}}}}}},
        {"required", {"objects"}},
        {"additionalProperties", false}};
    defs["assetFile"] = {{"type", "object"},
                         {"properties", {{"type", {{"enum", assetNames}}}, {"fields", {{"type", "object"}}}}},
                         {"required", {"type"}},
                         {"additionalProperties", false},
                         {"allOf", typedBranches(types, true)}};
    return {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
            {"$id", "snackbox-scene.schema.json"},
            {"title", "snackbox scene, prefab and data asset files"},
            {"description", "Generated by `snackbox schema` from the registered types; do not edit by hand."},
            {"$defs", defs},
            {"if", {{"required", {"type"}}}},
            {"then", {{"$ref", "#/$defs/assetFile"}}},
            {"else", {{"$ref", "#/$defs/sceneFile"}}}};
}

// The field table of one type (with its operations), as the reference and the guide show it.
std::string fieldTable(const TypeInfo& t) {
    std::ostringstream md;
    std::unique_ptr<Reflected> instance = t.create();
    bool any = false;
    t.forEachField([&](const FieldInfo& f) {
        if (!any) md << "| Field | Type | Values | Default | Required | Meaning |\n|---|---|---|---|---|---|\n";
        any = true;
        json value = f.value ? f.value(*instance) : json();
        tidyNumbers(value);
        std::string def = value.is_null() ? "" : "`" + value.dump() + "`";
        std::string meaning = f.meaning;
        for (size_t at = meaning.find('|'); at != std::string::npos; at = meaning.find('|', at + 2))
            meaning.replace(at, 1, "\\|");
        md << "| `" << f.name << "` | " << typeText(f.schema ? f.schema() : json::object()) << " | "
           << (f.range ? f.range->text() : "") << " | " << def << " | " << (f.required ? "yes" : "") << " | " << meaning
           << " |\n";
    });
    std::vector<std::string> ops;
    for (const TypeInfo* b = &t; b; b = b->base())
        for (const OpInfo& op : b->ops)
            ops.push_back("`" + op.name + "`" +
                          (op.arg == ArgKind::None ? "" : std::string(" (") + argKindName(op.arg) + ")"));
    if (!ops.empty()) {
        md << (any ? "\n" : "") << "Operations: ";
        for (size_t i = 0; i < ops.size(); ++i) md << (i ? ", " : "") << ops[i];
        md << ".\n";
    }
    return md.str();
}

std::string fieldReference() {
    std::ostringstream md;
    md << "# Scene field reference\n\n"
       << "Generated by `snackbox schema` from the registered types (regenerate with `ninja -C build schema`);\n"
       << "do not edit by hand. Every behaviour and data asset, its fields in registration order (bases first)\n"
       << "with type, the values it takes (a value outside them refuses the scene), default and meaning, and\n"
       << "the operations event bindings can call. The scene format itself is\n"
       << "described in [designing-levels.md](designing-levels.md).\n";
    for (const TypeEntry& e : concreteTypes()) {
        const TypeInfo& t = *e.type;
        md << "\n## " << t.name << "\n\n";
        md << (e.asset ? "Data asset" : "Behaviour");
        if (!t.baseName.empty() && t.baseName != "Behaviour" && t.baseName != "DataAsset")
            md << ", a kind of " << t.baseName;
        if (t.onePerScene) md << "; one per scene";
        md << ".\n";
        std::string table = fieldTable(t);
        if (!table.empty()) md << "\n" << table;
    }
    return md.str();
}

std::string fillFieldTables(const std::string& text) {
    const std::string open = "<!-- fields: ", close = "<!-- /fields -->";
    std::string out;
    size_t pos = 0;
    while (true) {
        size_t a = text.find(open, pos);
        if (a == std::string::npos) break;
        size_t nameEnd = text.find(" -->", a);
        size_t b = nameEnd == std::string::npos ? std::string::npos : text.find(close, nameEnd);
        if (b == std::string::npos) break;
        std::string name = text.substr(a + open.size(), nameEnd - a - open.size());
        const TypeInfo* t = TypeRegistry::find(name);
        out += text.substr(pos, nameEnd + 4 - pos) + "\n";
        out += t && t->create ? fieldTable(*t) : "(no registered type " + name + ")\n";
        out += close;
        pos = b + close.size();
    }
    return out + text.substr(pos);
}

constexpr std::size_t kMaxGuideBytes = 16u << 20;

int runSchema(const std::string& jsonPath, const std::string& markdownPath, const std::string& guidePath,
              std::ostream& out) {
    std::string text = sceneSchema().dump(1) + "\n";
    if (jsonPath.empty() && markdownPath.empty() && guidePath.empty()) {
        out << text;
        return 0;
    }
    auto write = [](const std::string& path, const std::string& content) {
        std::ofstream f(path, std::ios::binary);
        f << content;
        f.close();
        if (!f) std::cerr << "snackbox schema: cannot write " << path << "\n";
        return bool(f);
    };
    bool ok = true;
    if (!jsonPath.empty()) ok = write(jsonPath, text) && ok;
    if (!markdownPath.empty()) ok = write(markdownPath, fieldReference()) && ok;
    if (!guidePath.empty()) {
        // A guide is a text file of ours: a FIFO, a device or a folder is refused, not read.
        std::string guide, error;
        if (!readOutsideFile(guidePath, kMaxGuideBytes, guide, error)) {
            std::cerr << "snackbox schema: cannot read " << guidePath << ": " << error << "\n";
            ok = false;
        } else {
            ok = write(guidePath, fillFieldTables(guide)) && ok;
        }
    }
    return ok ? 0 : 1;
}

} // namespace sb
