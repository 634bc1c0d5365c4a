/*
 * Reads JSON scenes, prefabs and data assets from a data folder and builds live objects from them,
 * gathering problems instead of stopping at the first. Text is checked for folder, size and
 * nesting, then parsed; buildScene runs one Builder over the scene file, and each prefab file gets
 * its own Builder. The Builders have one Shared in common, with the problem list, the object count
 * and the prefab templates. References are only recorded while objects are built and are resolved
 * afterwards in finish(), so a file may refer to an object that comes later in it. A scene is
 * handed back only when the problem list is empty. validateData runs the same path without an
 * engine for the scenes named in build.json and adds the budget checks.
 */
#include "engine/core/SceneLoader.h"

#include "engine/core/Engine.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/ViewCamera.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

namespace sb {

namespace fs = std::filesystem;
using nlohmann::json;

// Puts a problem on one line, for example: levels/a.json:12:7: /objects/3/layer (/objects/3
// "Door"/layer): layer must be 0..31. A line of 0 means the position is not known, and the numbers
// are then left out; an empty path stands for the whole document and prints as "/".
std::string describe(const LoadProblem& p) {
    std::string where = p.path.empty() ? "/" : p.path;
    if (!p.named.empty()) where += " (" + p.named + ")";
    std::string at = p.line > 0 ? ":" + std::to_string(p.line) + ":" + std::to_string(p.column) : "";
    return p.file + at + ": " + where + ": " + p.reason;
}

// Walks the pointer through the document and writes the name, or failing that the type, after each
// object it passes. With a "Door" at index 3, "/objects/3/layer" becomes /objects/3 "Door"/layer.
// The result is empty when nothing on the way had a name or type, so describe() does not print the
// same path twice.
std::string namedPath(const json& doc, const std::string& pointer) {
    if (pointer.empty() || pointer[0] != '/') return "";
    std::string out;
    bool named = false;
    const json* at = &doc;
    size_t pos = 1;
    while (pos <= pointer.size()) {
        size_t end = pointer.find('/', pos);
        if (end == std::string::npos) end = pointer.size();
        std::string part = pointer.substr(pos, end - pos);
        out += "/" + part;
        pos = end + 1;
        // Once a part cannot be followed, the remaining parts are still copied as they are, so the
        // result always covers the full pointer.
        if (!at) continue;
        const json* next = nullptr;
        // Objects are entered by key and arrays by index. An index has at most nine digits, so
        // std::stoul cannot overflow and throw on a long run of digits.
        if (at->is_object() && at->contains(part)) {
            next = &(*at)[part];
        } else if (at->is_array() && !part.empty() && part.size() < 10 &&
                   part.find_first_not_of("0123456789") == std::string::npos) {
            size_t i = std::stoul(part);
            if (i < at->size()) next = &(*at)[i];
        }
        at = next;
        if (!at || !at->is_object()) continue;
        // "name" is tried before "type", so a scene object shows its name and a component, which
        // normally has only a type, shows that.
        for (const char* key : {"name", "type"})
            if (at->contains(key) && (*at)[key].is_string()) {
                std::string n = (*at)[key].get<std::string>();
                // Cut to 60 bytes so that a very long name cannot swamp the message.
                out += " \"" + n.substr(0, 60) + "\"";
                named = true;
                break;
            }
    }
    return named ? out : "";
}

namespace {
// Edits from `a` to `b` (a letter added, dropped or changed, or two neighbours
// swapped); a change of case alone costs nothing, so "Speed" and "speed" are a
// distance 0 apart (and still differ).
size_t editDistance(const std::string& a, const std::string& b) {
    // The casts matter: std::tolower is undefined for negative values, which a plain char holds
    // for non-ASCII bytes on many platforms.
    auto same = [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    };
    const size_t w = b.size() + 1;
    // A table kept in one vector: d[i * w + j] is the cost of turning the first i letters of `a`
    // into the first j of `b`. Row 0 and column 0 are pure insertions and deletions, and each
    // later cell needs only cells above it or to its left.
    std::vector<size_t> d((a.size() + 1) * w);
    for (size_t i = 0; i <= a.size(); ++i) d[i * w] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t best = std::min({d[(i - 1) * w + j] + 1, d[i * w + j - 1] + 1,
                                    d[(i - 1) * w + j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
            // Two swapped neighbours cost one edit instead of two. For "nmae" and "name", cell
            // (3,3) takes cell (1,1), which is 0, plus 1, and the final "e" matches, so the
            // distance is 1.
            if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1]))
                best = std::min(best, d[(i - 2) * w + j - 2] + 1);
            d[i * w + j] = best;
        }
    return d[a.size() * w + b.size()];
}

// "; did you mean \"x\"?" for a near miss, else "".
std::string didYouMean(const std::string& name, const std::vector<std::string>& candidates) {
    std::string c = closestName(name, candidates);
    return c.empty() ? "" : "; did you mean \"" + c + "\"?";
}
} // namespace

// Returns the candidate with the fewest edits, or "" when none is close enough. The comparison is
// strict, so the first of several equally near candidates wins and the order of the list decides
// ties. "postion" has 7 letters and may differ by 2; "position" is 1 away and is returned.
std::string closestName(const std::string& name, const std::vector<std::string>& candidates) {
    // The distance table grows with the product of both lengths, so very long names from a data
    // file are not compared at all.
    if (name.size() > 200) return "";
    // One slip in a short name, two in a longer one, three in a long one.
    size_t allowed = name.size() <= 4 ? 1 : name.size() <= 10 ? 2 : 3;
    std::string best;
    // Starting one above the allowance means that only a distance within it can ever replace the
    // empty result.
    size_t bestDistance = allowed + 1;
    for (const std::string& c : candidates) {
        // The name itself is no suggestion. A candidate that differs only in case has distance 0
        // and is still offered.
        if (c == name) continue;
        size_t d = editDistance(name, c);
        if (d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

// Turns a path from a data file into a full path, or "" when it is empty, absolute, cannot be
// resolved or leads out of the data folder. The file need not exist: weakly_canonical resolves the
// part that does and normalises the rest, so callers test for existence themselves. Every file
// read here goes through this function.
std::string resolveDataPath(const std::string& dataDir, const std::string& relPath) {
    // Absolute paths are refused first because `base / relPath` would drop the base altogether for
    // one.
    if (relPath.empty() || fs::path(relPath).is_absolute()) return "";
    std::error_code ec;
    fs::path base = fs::weakly_canonical(fs::path(dataDir), ec);
    if (ec) return "";
    // Resolving ".." and symbolic links before the comparison is what makes the prefix test
    // meaningful; on the raw text "levels/../../x" would still begin with the base.
    fs::path full = fs::weakly_canonical(base / relPath, ec);
    if (ec) return "";
    // Inside the data folder means the base is a prefix of the full path, part by part.
    auto b = base.begin(), f = full.begin();
    // Compared by path component rather than by character, since as plain text "/data2/x" also
    // starts with "/data".
    for (; b != base.end(); ++b, ++f)
        if (f == full.end() || *b != *f) return "";
    return full.string();
}

namespace {
// Deepest nesting of arrays and objects, counted before parsing.
int jsonDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char ch : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (ch == '\\') escaped = true;
            else if (ch == '"') inString = false;
            continue;
        }
        if (ch == '"') inString = true;
        else if (ch == '[' || ch == '{') deepest = std::max(deepest, ++depth);
        else if (ch == ']' || ch == '}') --depth;
    }
    return deepest;
}

// Sets the message and returns the discarded value that the readers here use for failure; a JSON
// null could not serve, being a valid document. The limit is spelled out in the text, so a change
// to kMaxDataFileBytes has to be made here as well.
json tooLarge(const std::string& relPath, std::string& error) {
    error = "file \"" + relPath + "\" is larger than 16 MiB";
    return json(json::value_t::discarded);
}
} // namespace

// Fills `text` and returns true, or sets `error` and returns false with `text` untouched. The
// messages name the relative path as written in the data, not the full path on this machine.
bool readDataText(const std::string& dataDir, const std::string& relPath, std::string& text, std::string& error) {
    std::string full = resolveDataPath(dataDir, relPath);
    if (full.empty()) {
        error = "path \"" + relPath + "\" is outside the data folder";
        return false;
    }
    std::error_code ec;
    auto size = fs::file_size(full, ec);
    if (ec) {
        error = "file \"" + relPath + "\" not found";
        return false;
    }
    // Checked before reading, so a huge file is never read into memory.
    if (size > kMaxDataFileBytes) {
        tooLarge(relPath, error);
        return false;
    }
    // Binary mode keeps the bytes as they are in the file, without translating line ends.
    std::ifstream in(full, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

json readDataJson(const std::string& dataDir, const std::string& relPath, std::string& error) {
    std::string text;
    if (!readDataText(dataDir, relPath, text, error)) return json(json::value_t::discarded);
    return parseDataJson(relPath, text, error);
}

// The size is tested again because the text may come straight from a caller, as in readSceneText
// and readAssetText, without passing readDataText. Nesting is measured before the parser sees the
// text, so input that is too deep is refused without being parsed.
json parseDataJson(const std::string& relPath, std::string_view text, std::string& error) {
    if (text.size() > kMaxDataFileBytes) return tooLarge(relPath, error);
    if (jsonDepth(text) > kMaxJsonDepth) {
        error = "JSON nested deeper than 64 levels";
        return json(json::value_t::discarded);
    }
    return parseJsonText(text, error);
}

namespace {

// Makes the asset `j` describes, with its fields read and checked.
std::unique_ptr<DataAsset> buildAsset(const std::string& dataDir, const std::string& relPath, json& j,
                                      const TypeInfo* expected, std::string& error) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        error = "asset \"" + relPath + "\" needs a \"type\"";
        return nullptr;
    }
    const TypeInfo* t = TypeRegistry::find(j["type"].get<std::string>());
    // A registered type without a create function cannot be made from data, so it is treated like
    // an unknown one.
    if (!t || !t->create) {
        error = "asset \"" + relPath + "\": unknown type \"" + j["type"].get<std::string>() + "\"";
        return nullptr;
    }
    if (expected) {
        bool ok = false;
        // The asset may be of the expected type or of any type derived from it, so the whole chain
        // of bases is searched.
        for (const TypeInfo* b = t; b; b = b->base()) ok = ok || b == expected;
        if (!ok) {
            error = "asset \"" + relPath + "\" is a " + t->name + ", not a " + expected->name;
            return nullptr;
        }
    }
    std::unique_ptr<Reflected> made = t->create();
    auto* asset = dynamic_cast<DataAsset*>(made.get());
    if (!asset) {
        error = "\"" + t->name + "\" is not a data asset";
        return nullptr;
    }
    // Ownership moves only after the cast has succeeded; until then `made` still frees the object
    // on the early return above. Both pointers refer to the same object, so exactly one of them
    // may own it.
    made.release();
    std::unique_ptr<DataAsset> owned(asset);
    // The context for reading a lone asset outside a scene. It keeps only the first problem, since
    // the caller gets a single error string, and it has no objects or other assets to offer, so
    // references to scene objects are reported as errors.
    struct AssetContext : LoadContext {
        std::string first;
        void report(const std::string& r) override {
            if (first.empty()) first = path + ": " + r;
        }
        void resolveObject(const json&, std::function<void(SceneObject*)>) override {
            error("a data asset cannot refer to scene objects");
        }
        Reflected* resolveAsset(const std::string&, const TypeInfo*) override { return nullptr; }
        SceneObject* currentObject() override { return nullptr; }
        std::string dataDir() const override { return dir; }
        std::string dir;
    } ctx;
    ctx.dir = dataDir;
    if (j.contains("fields") && j["fields"].is_object()) {
        for (auto it = j["fields"].begin(); it != j["fields"].end(); ++it) {
            LoadContext::PathScope s(ctx, "fields/" + it.key());
            const FieldInfo* f = t->findField(it.key());
            if (!f) ctx.error("unknown field");
            else f->read(*owned, it.value(), ctx);
        }
    }
    // One bad field rejects the whole asset. onAssetLoaded therefore runs only after every given
    // field was read without a reported problem.
    if (!ctx.first.empty()) {
        error = "asset \"" + relPath + "\": " + ctx.first;
        return nullptr;
    }
    owned->onAssetLoaded();
    return owned;
}

} // namespace

std::unique_ptr<DataAsset> readAssetFile(const std::string& dataDir, const std::string& relPath,
                                         const TypeInfo* expected, std::string& error) {
    json j = readDataJson(dataDir, relPath, error);
    if (j.is_discarded()) return nullptr;
    return buildAsset(dataDir, relPath, j, expected, error);
}

// As readAssetFile, but for text already in memory. `relPath` only labels the messages here, while
// `dataDir` is still passed on to the field readers through the context.
std::unique_ptr<DataAsset> readAssetText(const std::string& dataDir, const std::string& relPath, std::string_view text,
                                         const TypeInfo* expected, std::string& error) {
    json j = parseDataJson(relPath, text, error);
    if (j.is_discarded()) return nullptr;
    return buildAsset(dataDir, relPath, j, expected, error);
}

namespace {
// Declared ahead of its definition further down because buildScene calls it.
bool checkIsOn(const std::string& name);

// State of one scene load, common to the scene's Builder and the Builders of all prefab files it
// pulls in, so limits and caches hold for the load as a whole. Without an engine, localAssets owns
// the assets that are read, and they live as long as this struct. The templates in prefabCache
// belong to the scene, and prefabStack lists the prefab files now being built, outermost first.
struct Shared {
    Engine* engine = nullptr;
    std::string dataDir;
    Scene* scene = nullptr;
    std::vector<LoadProblem>* problems = nullptr;
    std::map<std::string, size_t> perFile;
    std::vector<std::string> prefabStack;
    std::map<std::string, SceneObject*> prefabCache;
    std::map<std::string, size_t> prefabSize; // objects in each template's tree
    std::map<std::string, std::unique_ptr<DataAsset>> localAssets;
    size_t objectCount = 0;
    bool tooMany = false;
};

// An integer id of scene data that a signed 64-bit id can hold.
bool fitsId(const json& v) { return !v.is_number_unsigned() || v.get<uint64_t>() <= uint64_t(INT64_MAX); }

// Builds the objects of one file. Ids, pending references and components belong to this Builder
// alone, so the same id may appear in a scene and in a prefab without a clash. Call buildObject
// for the roots first and finish() once afterwards; no reference is set before that.
class Builder : public LoadContext {
public:
    Builder(Shared& s, std::string file) : s_(s), file_(std::move(file)) {}

    void report(const std::string& reason) override {
        // Counted per file, so one broken prefab cannot crowd out the problems of the scene. The
        // first report over the limit adds the closing note and moves the counter past the limit,
        // which makes later reports return silently.
        size_t& n = s_.perFile[file_];
        if (n == kMaxProblemsPerFile) {
            s_.problems->push_back({file_, "", "more than 100 problems; the rest are not listed"});
            ++n;
        }
        if (n > kMaxProblemsPerFile) return;
        ++n;
        s_.problems->push_back({file_, path, reason});
    }

    // The target may not have been built yet, so the reference waits until finish(). The current
    // path is kept with it, as by then `path` no longer points at the field and a message would
    // name the wrong place.
    void resolveObject(const json& ref, std::function<void(SceneObject*)> fix) override {
        fixups_.push_back({ref, std::move(fix), path});
    }

    // With an engine, the engine supplies the asset. Without one, as in validateData, the file is
    // read here and stored in localAssets, since the raw pointer returned needs an owner.
    Reflected* resolveAsset(const std::string& assetPath, const TypeInfo* expected) override {
        std::string err;
        DataAsset* a = nullptr;
        if (s_.engine) {
            a = s_.engine->asset(assetPath, expected, &err);
        } else {
            auto it = s_.localAssets.find(assetPath);
            if (it != s_.localAssets.end()) {
                a = it->second.get();
            } else {
                auto made = readAssetFile(s_.dataDir, assetPath, expected, err);
                a = made.get();
                if (made) s_.localAssets[assetPath] = std::move(made);
            }
        }
        if (!a) error(err);
        return a;
    }

    SceneObject* currentObject() override { return current_; }
    std::string dataDir() const override { return s_.dataDir; }

    // Builds one object (and its subtree); the object comes first in `owned`.
    SceneObject* buildObject(const json& j, SceneObject* parent, std::vector<std::unique_ptr<SceneObject>>& owned) {
        if (!j.is_object()) {
            error("an object must be a JSON object");
            return nullptr;
        }
        // The count covers the whole load, templates included, and stays above the limit once it
        // is passed, so later calls fail too. tooMany keeps the message to one and ends the loops
        // over children and roots.
        if (++s_.objectCount > kMaxSceneObjects) {
            if (!s_.tooMany) error("more than 100000 objects");
            s_.tooMany = true;
            return nullptr;
        }
        SceneObject* o = nullptr;
        if (j.contains("prefab")) {
            LoadContext::PathScope ps(*this, "prefab");
            if (!j["prefab"].is_string()) {
                error("expected a prefab path");
                return nullptr;
            }
            const std::string prefabPath = j["prefab"].get<std::string>();
            SceneObject* tmpl = prefabTemplate(prefabPath);
            if (!tmpl) return nullptr;
            // Counted before the copy is made: a level of many uses of a large
            // prefab is refused before it takes the memory, not after.
            s_.objectCount += s_.prefabSize[prefabPath] - 1;
            if (s_.objectCount > kMaxSceneObjects) {
                if (!s_.tooMany) error("more than 100000 objects (prefab copies counted)");
                s_.tooMany = true;
                return nullptr;
            }
            auto copy = cloneTree(*tmpl);
            o = copy.front().get();
            // `owned` is a flat list of the whole subtree. Every failure in this method returns
            // before anything is added, so a null result leaves the list unchanged and a non-null
            // one means the root is in it.
            for (auto& c : copy) owned.push_back(std::move(c));
        } else {
            auto made = std::make_unique<SceneObject>("Object");
            o = made.get();
            owned.push_back(std::move(made));
        }
        if (parent) o->transform().setParent(&parent->transform(), false);
        // For a prefab copy the same header keys act as overrides: a key that is left out keeps
        // the value copied from the template.
        readObjectHeader(*o, j);
        if (j.contains("components")) {
            LoadContext::PathScope ps(*this, "components");
            const json& comps = j["components"];
            if (!comps.is_array()) {
                error("expected a list of components");
            } else {
                for (size_t i = 0; i < comps.size(); ++i) {
                    LoadContext::PathScope pc(*this, std::to_string(i));
                    readComponent(*o, comps[i]);
                }
            }
        }
        // Applied before this object's own children are built, so override paths can only reach
        // objects that came with the prefab copy.
        if (j.contains("overrides")) readOverrides(*o, j["overrides"]);
        if (j.contains("children")) {
            LoadContext::PathScope ps(*this, "children");
            const json& ch = j["children"];
            if (!ch.is_array()) {
                error("expected a list of objects");
            } else {
                for (size_t i = 0; i < ch.size() && !s_.tooMany; ++i) {
                    LoadContext::PathScope pc(*this, std::to_string(i));
                    buildObject(ch[i], o, owned);
                }
            }
        }
        return o;
    }

    // Goes through the keys present instead of asking for known ones, so a misspelt key is
    // reported with a suggestion. The values land in locals first where a check follows, so a
    // rejected value does not reach the object. "components", "children", "prefab" and "overrides"
    // are accepted here but handled by buildObject.
    void readObjectHeader(SceneObject& o, const json& j) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            const json& v = it.value();
            LoadContext::PathScope ps(*this, k);
            if (k == "id") {
                if (!v.is_number_integer()) {
                    error("an id must be an integer");
                } else if (!fitsId(v)) {
                    error("an id must fit in 64 bits");
                } else if (ids_.count(v.get<int64_t>())) {
                    error("id " + std::to_string(v.get<int64_t>()) + " is used twice");
                } else {
                    ids_[v.get<int64_t>()] = &o;
                }
            } else if (k == "name") {
                readString(o.name, v, *this);
            } else if (k == "tag") {
                readString(o.tag, v, *this);
            } else if (k == "layer") {
                // Starts from the current layer, and the range is tested before the value is
                // stored, so a layer outside 0..31 is never assigned.
                int layer = o.layer;
                readInt(layer, v, *this);
                if (layer < 0 || layer > 31) error("layer must be 0..31");
                else o.layer = layer;
            } else if (k == "active") {
                bool a = o.isActiveSelf();
                readBool(a, v, *this);
                o.setActiveFlag(a);
            } else if (k == "position") {
                Vec3 p;
                if (readFloats(&p.x, 3, v, *this)) o.transform().setLocalPosition(p);
            } else if (k == "rotation") {
                Vec3 e;
                if (readFloats(&e.x, 3, v, *this)) o.transform().setLocalRotation(Quat::fromEuler(e));
            } else if (k == "scale") {
                Vec3 sc;
                if (readFloats(&sc.x, 3, v, *this)) o.transform().setLocalScale(sc);
            } else if (k != "components" && k != "children" && k != "prefab" && k != "overrides") {
                error("unknown key \"" + k + "\"" +
                      didYouMean(k, {"id", "name", "tag", "layer", "active", "position", "rotation", "scale",
                                     "components", "children", "prefab", "overrides"}));
            }
        }
    }

    // Changes below a prefab copy: [{"path": "Child/Path", "active": b, "components": [...]}].
    void readOverrides(SceneObject& o, const json& list) {
        LoadContext::PathScope ps(*this, "overrides");
        if (!list.is_array()) {
            error("expected a list of overrides");
            return;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            LoadContext::PathScope pi(*this, std::to_string(i));
            const json& ov = list[i];
            if (!ov.is_object() || !ov.contains("path") || !ov["path"].is_string()) {
                error("an override needs a \"path\"");
                continue;
            }
            // The path is looked up from the prefab copy's root, for instance "Body/Arm". A bad
            // entry is reported and skipped, and the remaining overrides are still applied.
            SceneTransform* t = o.transform().find(ov["path"].get<std::string>());
            if (!t) {
                error("object \"" + o.path() + "\" has no child \"" + ov["path"].get<std::string>() + "\"");
                continue;
            }
            for (auto it = ov.begin(); it != ov.end(); ++it) {
                LoadContext::PathScope pk(*this, it.key());
                if (it.key() == "active") {
                    bool a = t->object().isActiveSelf();
                    readBool(a, it.value(), *this);
                    t->object().setActiveFlag(a);
                } else if (it.key() == "components") {
                    if (!it.value().is_array()) {
                        error("expected a list of components");
                        continue;
                    }
                    for (size_t c = 0; c < it.value().size(); ++c) {
                        LoadContext::PathScope pc(*this, std::to_string(c));
                        readComponent(t->object(), it.value()[c]);
                    }
                } else if (it.key() != "path") {
                    error("unknown key \"" + it.key() + "\"" + didYouMean(it.key(), {"path", "active", "components"}));
                }
            }
        }
    }

    // Adds a component to the object or, when it already has one of that type, changes it. Unknown
    // fields and keys are reported one by one and the rest is still read, so one run shows as many
    // mistakes as possible.
    void readComponent(SceneObject& o, const json& j) {
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
            error("a component needs a \"type\"");
            return;
        }
        std::string typeName = j["type"].get<std::string>();
        const TypeInfo* t = TypeRegistry::find(typeName);
        if (!t || !t->create) {
            LoadContext::PathScope ps(*this, "type");
            // The list of names is gathered only on failure, and only from types that can be
            // created, so a suggestion never names a type that this same test would refuse.
            std::vector<std::string> names;
            for (const TypeInfo* known : TypeRegistry::all())
                if (known->create) names.push_back(known->name);
            error("unknown behaviour \"" + typeName + "\"" + didYouMean(typeName, names));
            return;
        }
        // On a prefab copy, a component of the same type is overridden rather than added.
        Behaviour* b = nullptr;
        for (auto& existing : o.behaviours())
            if (existing->typeInfo() == t) {
                b = existing.get();
                break;
            }
        if (!b) {
            std::unique_ptr<Reflected> made = t->create();
            b = dynamic_cast<Behaviour*>(made.get());
            if (!b) {
                error("\"" + typeName + "\" is not a behaviour");
                return;
            }
            // Released only once the cast has shown it is a Behaviour; a created object of another
            // kind is still freed by `made`.
            made.release();
            o.addBehaviour(std::unique_ptr<Behaviour>(b));
        }
        // Remembered with its path for the checks in finish(), as required references are not set
        // until then. Components a prefab copy merely inherits are not listed here; they were
        // checked on the template by that file's own Builder.
        components_.push_back({b, path});
        // Must be set before the fields are read, because currentObject() hands it to the field
        // readers.
        current_ = &o;
        for (auto it = j.begin(); it != j.end(); ++it) {
            LoadContext::PathScope ps(*this, it.key());
            if (it.key() == "enabled") {
                bool en = b->enabled();
                readBool(en, it.value(), *this);
                b->setEnabled(en);
            } else if (it.key() == "fields") {
                if (!it.value().is_object()) {
                    error("expected an object of field values");
                    continue;
                }
                for (auto f = it.value().begin(); f != it.value().end(); ++f) {
                    LoadContext::PathScope pf(*this, f.key());
                    const FieldInfo* info = t->findField(f.key());
                    if (!info) {
                        std::vector<std::string> names;
                        t->forEachField([&](const FieldInfo& fi) { names.push_back(fi.name); });
                        error("unknown field of " + typeName + didYouMean(f.key(), names));
                    } else info->read(*b, f.value(), *this);
                }
            } else if (it.key() != "type") {
                error("unknown key \"" + it.key() + "\"" + didYouMean(it.key(), {"type", "enabled", "fields"}));
            }
        }
    }

    // Returns the template for a prefab file, building it on first use and taking it from the
    // cache afterwards. Returns null, with the problem reported, when the file cannot be read or
    // has no usable root. A template with lesser problems is still kept so that building can go
    // on; the recorded problems already keep the scene from being returned.
    SceneObject* prefabTemplate(const std::string& prefabPath) {
        // The stack holds the files still under construction, so A using B using A is caught at
        // the second A instead of recursing without end.
        for (auto& p : s_.prefabStack)
            if (p == prefabPath) {
                error("template \"" + prefabPath + "\" contains itself");
                return nullptr;
            }
        auto it = s_.prefabCache.find(prefabPath);
        if (it != s_.prefabCache.end()) return it->second;
        std::string err;
        json j = readDataJson(s_.dataDir, prefabPath, err);
        if (j.is_discarded()) {
            error(err + nearbyFile(prefabPath));
            return nullptr;
        }
        s_.prefabStack.push_back(prefabPath);
        // A separate Builder gives the prefab its own ids and makes its problems carry the
        // prefab's file name rather than the scene's.
        Builder sub(s_, prefabPath);
        SceneObject* root = nullptr;
        std::vector<std::unique_ptr<SceneObject>> owned;
        if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array() || j["objects"].size() != 1) {
            sub.error("a prefab file holds exactly one root in \"objects\"");
        } else {
            LoadContext::PathScope ps(sub, "objects/0");
            root = sub.buildObject(j["objects"][0], nullptr, owned);
        }
        // Runs while the file is still on the stack, because resolving a reference can load
        // further templates and a cycle through them has to be noticed too.
        sub.finish();
        s_.prefabStack.pop_back();
        if (!root) return nullptr;
        // Taken before the move, which leaves `owned` without its objects. It includes the copies
        // of nested prefabs, so the count in buildObject is that of the full tree.
        const size_t size = owned.size();
        SceneObject* kept = s_.scene->adoptTemplate(std::move(owned));
        s_.prefabCache[prefabPath] = kept;
        s_.prefabSize[prefabPath] = size;
        return kept;
    }

    // "; did you mean \"prefabs/GameRoot.json\"?" when a data file of that folder
    // has a near name and `relPath` does not exist.
    std::string nearbyFile(const std::string& relPath) {
        std::error_code ec;
        std::string full = resolveDataPath(s_.dataDir, relPath);
        // If the file exists, the failure was in its content, and a suggestion for another name
        // would mislead.
        if (full.empty() || fs::exists(full, ec)) return "";
        fs::path folder = fs::path(relPath).parent_path();
        std::string dir = resolveDataPath(s_.dataDir, folder.empty() ? "." : folder.string());
        if (dir.empty()) return "";
        std::vector<std::string> names;
        fs::directory_iterator it(dir, ec), end;
        // At most 1000 entries are looked at, which bounds the work in a huge folder. The
        // error-code forms keep a folder that is missing or unreadable from throwing; there is
        // then simply no suggestion.
        for (size_t n = 0; !ec && it != end && n < 1000; it.increment(ec), ++n)
            if (it->is_regular_file(ec)) names.push_back((folder / it->path().filename()).string());
        // Directory order is unspecified, and closestName gives ties to the first candidate, so
        // sorting makes the suggestion the same on every run while the folder is within the limit.
        std::sort(names.begin(), names.end());
        return didYouMean(relPath, names);
    }

    // Finds the object a reference means: an integer id, a string such as "12/Door/Handle", an
    // object with "id" and an optional "path", or one with "prefab", which yields the template
    // itself and not a copy. Ids are those of this Builder's file only. Returns null after
    // reporting when nothing matches.
    SceneObject* lookup(const json& ref) {
        auto byId = [&](int64_t id) -> SceneObject* {
            auto it = ids_.find(id);
            if (it == ids_.end()) error("dangling id " + std::to_string(id));
            return it == ids_.end() ? nullptr : it->second;
        };
        auto below = [&](SceneObject* o, const std::string& sub) -> SceneObject* {
            if (!o || sub.empty()) return o;
            SceneTransform* t = o->transform().find(sub);
            if (!t) error("object \"" + o->path() + "\" has no child \"" + sub + "\"");
            return t ? &t->object() : nullptr;
        };
        if (ref.is_number_integer() && !fitsId(ref)) {
            error("an id must fit in 64 bits");
            return nullptr;
        }
        if (ref.is_number_integer()) return byId(ref.get<int64_t>());
        if (ref.is_string()) {
            std::string s = ref.get<std::string>();
            // "12/Door/Handle" splits into the id "12" and the child path "Door/Handle". Without a
            // slash, find gives npos, so the whole string is the head and the object itself is
            // meant.
            size_t slash = s.find('/');
            std::string head = s.substr(0, slash);
            if (head.empty() || head.find_first_not_of("0123456789") != std::string::npos) {
                error("expected an object id or \"id/Child/Path\"");
                return nullptr;
            }
            int64_t id = 0;
            // from_chars reports overflow through `ec` instead of throwing, so an id with too many
            // digits becomes an ordinary problem. The message shows at most 24 of the digits.
            auto [end, ec] = std::from_chars(head.data(), head.data() + head.size(), id);
            if (ec != std::errc() || end != head.data() + head.size()) {
                error("object id " + head.substr(0, 24) + (head.size() > 24 ? "..." : "") + " is out of range");
                return nullptr;
            }
            return below(byId(id), slash == std::string::npos ? "" : s.substr(slash + 1));
        }
        if (ref.is_object() && ref.contains("prefab") && ref["prefab"].is_string())
            return prefabTemplate(ref["prefab"].get<std::string>());
        if (ref.is_object() && ref.contains("id") && ref["id"].is_number_integer() && fitsId(ref["id"])) {
            std::string sub = ref.contains("path") && ref["path"].is_string() ? ref["path"].get<std::string>() : "";
            return below(byId(ref["id"].get<int64_t>()), sub);
        }
        error("expected an object id");
        return nullptr;
    }

    // Resolves references, then checks required fields.
    void finish() {
        // Fix-ups may add fix-ups (templates loaded on demand): index, not iterator.
        for (size_t i = 0; i < fixups_.size(); ++i) {
            std::string saved = path;
            // Restores the place where the reference was written, so that errors from lookup and
            // from the fix point there. The fix is called even when the lookup gave null.
            path = fixups_[i].path;
            SceneObject* o = lookup(fixups_[i].ref);
            fixups_[i].fix(o);
            path = saved;
        }
        fixups_.clear();
        for (auto& component : components_) {
            Behaviour* b = component.first;
            const std::string& compPath = component.second;
            // Checks run from the component's own type up through its bases, so a derived type is
            // also held to the rules of its base. This has to follow the fix-ups, since a check or
            // a required field may depend on a reference they set.
            for (const TypeInfo* t = b->typeInfo(); t; t = t->base())
                if (t->check) {
                    std::string why = t->check(*b);
                    if (why.empty()) continue;
                    std::string saved = path;
                    path = compPath;
                    error(why);
                    path = saved;
                }
            b->typeInfo()->forEachField([&](const FieldInfo& f) {
                if (f.required && !f.isSet(*b)) {
                    std::string saved = path;
                    path = compPath + "/fields/" + f.name;
                    error("missing required reference");
                    path = saved;
                }
            });
        }
    }

private:
    struct Fixup {
        json ref;
        std::function<void(SceneObject*)> fix;
        std::string path;
    };
    Shared& s_;
    std::string file_;
    std::map<int64_t, SceneObject*> ids_;
    std::vector<Fixup> fixups_;
    std::vector<std::pair<Behaviour*, std::string>> components_;
    SceneObject* current_ = nullptr;
};

// Checks and builds the scene `j` read from `relPath` (discarded, with `err`, when it could not be read).
SceneFileResult buildScene(Engine* engine, const std::string& dataDir, const std::string& relPath,
                           std::string_view text, const json& j, const std::string& err, int buildIndex,
                           std::atomic<float>* progress, bool sceneChecks) {
    SceneFileResult result;
    auto setProgress = [&](float p) {
        if (progress) progress->store(p);
    };
    setProgress(0.3f);
    if (j.is_discarded()) {
        result.problems.push_back({relPath, "", err});
        return result;
    }
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        result.problems.push_back({relPath, "", "a scene needs an \"objects\" list"});
        return result;
    }
    // The file name without its extension serves as the scene's name unless the file gives one as
    // a string.
    std::string name = fs::path(relPath).stem().string();
    if (j.contains("name") && j["name"].is_string()) name = j["name"].get<std::string>();
    auto scene = std::make_unique<Scene>(engine, name, buildIndex);
    scene->sourcePath = relPath;
    Shared shared;
    shared.engine = engine;
    shared.dataDir = dataDir;
    shared.scene = scene.get();
    shared.problems = &result.problems;
    Builder b(shared, relPath);
    const json& objs = j["objects"];
    std::vector<std::pair<SceneObject*, std::vector<std::unique_ptr<SceneObject>>>> roots;
    for (size_t i = 0; i < objs.size() && !shared.tooMany; ++i) {
        LoadContext::PathScope ps(b, "objects/" + std::to_string(i));
        std::vector<std::unique_ptr<SceneObject>> owned;
        SceneObject* root = b.buildObject(objs[i], nullptr, owned);
        // A null root added nothing to `owned`, so dropping the list here frees no object that the
        // Builder still has pointers to.
        if (root) roots.emplace_back(root, std::move(owned));
        // Roots take the bar from 0.3 to 0.8 in equal steps: after 2 of 4 it stands at 0.55.
        setProgress(0.3f + 0.5f * float(i + 1) / float(objs.size()));
    }
    // Objects must belong to the scene before references are checked against them.
    for (auto& [root, owned] : roots) {
        // The root is first in the list, and adoptRoot takes it apart from its descendants, so it
        // is moved out and its empty slot erased.
        std::unique_ptr<SceneObject> r = std::move(owned.front());
        owned.erase(owned.begin());
        scene->adoptRoot(std::move(r), std::move(owned));
    }
    b.finish();
    // Types a scene may hold once (a second game root would run a second game flow).
    std::map<const TypeInfo*, int> once;
    scene->forEachObject([&](SceneObject& o) {
        for (auto& beh : o.behaviours())
            if (beh->typeInfo() && beh->typeInfo()->onePerScene) ++once[beh->typeInfo()];
    });
    for (auto& [type, n] : once)
        if (n > 1)
            result.problems.push_back(
                {relPath, "", std::to_string(n) + " objects with a " + type->name + ": a scene holds only one"});
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "generator") {
            if (!it.value().is_string())
                result.problems.push_back(
                    {relPath, "/generator", "expected the path of the script that writes the file"});
        } else if (it.key() != "name" && it.key() != "objects") {
            result.problems.push_back(
                {relPath, "/" + it.key(),
                 "unknown key \"" + it.key() + "\"" + didYouMean(it.key(), {"name", "objects", "generator"})});
        }
    }
    // Checks of the scene as a whole (a puzzle that cannot be won), once it is
    // otherwise sound: the game refuses what the validator reports.
    if (sceneChecks && result.problems.empty())
        for (const SceneCheck& check : sceneCheckList())
            if (checkIsOn(check.name))
                for (std::string& why : check.fn(*scene)) result.problems.push_back({relPath, "", std::move(why)});
    // Name the objects on each problem's path, and say where it is, in the file the path belongs to.
    struct Doc {
        std::string text;
        json value;
    };
    // Each prefab file with problems is read again at most once to find the positions, however
    // many problems it has. If it cannot be read or parsed, its problems stay in the list without
    // a position.
    std::map<std::string, Doc> docs;
    for (LoadProblem& p : result.problems) {
        const std::string* fileText = nullptr;
        const json* doc = nullptr;
        if (p.file == relPath) {
            fileText = nullptr;
            doc = &j;
        } else {
            auto it = docs.find(p.file);
            if (it == docs.end()) {
                Doc d;
                std::string ignored;
                if (readDataText(dataDir, p.file, d.text, ignored)) d.value = parseDataJson(p.file, d.text, ignored);
                else d.value = json(json::value_t::discarded);
                it = docs.emplace(p.file, std::move(d)).first;
            }
            if (it->second.value.is_discarded()) continue;
            fileText = &it->second.text;
            doc = &it->second.value;
        }
        TextPosition at = jsonPointerPosition(fileText ? std::string_view(*fileText) : text, p.path);
        p.line = at.line;
        p.column = at.column;
        if (!p.path.empty()) p.named = namedPath(*doc, p.path);
    }
    setProgress(0.9f);
    // Only now does the scene leave this function. With any problem it is destroyed on return, and
    // the caller gets the list alone.
    if (result.problems.empty()) {
        result.scene = std::move(scene);
    }
    return result;
}

} // namespace

SceneFileResult readSceneFile(Engine* engine, const std::string& dataDir, const std::string& relPath, int buildIndex,
                              std::atomic<float>* progress, bool sceneChecks) {
    std::string err, text;
    json j =
        readDataText(dataDir, relPath, text, err) ? parseDataJson(relPath, text, err) : json(json::value_t::discarded);
    return buildScene(engine, dataDir, relPath, text, j, err, buildIndex, progress, sceneChecks);
}

// Builds a scene from text the caller holds instead of from its file. Prefabs and assets it uses
// are still read from `dataDir`, and `relPath` provides the file name in problems and the default
// scene name.
SceneFileResult readSceneText(Engine* engine, const std::string& dataDir, const std::string& relPath,
                              std::string_view text, int buildIndex, std::atomic<float>* progress, bool sceneChecks) {
    std::string err;
    json j = parseDataJson(relPath, text, err);
    return buildScene(engine, dataDir, relPath, text, j, err, buildIndex, progress, sceneChecks);
}

namespace {
// A function-local static is created on first use, so a check can be added from a static
// initialiser in another source file regardless of initialisation order.
std::vector<SceneCheck>& checks() {
    static std::vector<SceneCheck> list;
    return list;
}
} // namespace

// The list itself has no lock, unlike the set of disabled names, so add checks before other
// threads start loading scenes.
void addSceneCheck(std::string name, std::function<std::vector<std::string>(const Scene&)> fn) {
    checks().push_back({std::move(name), std::move(fn)});
}

const std::vector<SceneCheck>& sceneCheckList() { return checks(); }

namespace {
std::mutex& offMutex() {
    static std::mutex m;
    return m;
}
// Holds the names that are switched off, so a check runs by default and needs no entry. Hold
// offMutex() while using the set.
std::set<std::string>& checksOff() {
    static std::set<std::string> off;
    return off;
}
// Whether a check runs; read by background loads too.
bool checkIsOn(const std::string& name) {
    std::lock_guard<std::mutex> lock(offMutex());
    return !checksOff().count(name);
}
} // namespace

// Returns whether the check was on before, so a caller can put the old state back. The old state
// is read under the same lock as the change, so no other thread can slip in between. The name need
// not be registered; it takes effect if a check with that name is added later.
bool enableSceneCheck(const std::string& name, bool on) {
    std::lock_guard<std::mutex> lock(offMutex());
    bool was = !checksOff().count(name);
    if (on) checksOff().erase(name);
    else checksOff().insert(name);
    return was;
}

namespace {
// A scene that loads but asks for more than a frame can do (a level with a
// thousand characters) is reported, once per type, with what it holds.
void checkBudgets(const Scene& scene, const std::string& relPath, std::vector<LoadProblem>& problems) {
    std::map<const TypeInfo*, size_t> counts;
    scene.forEachObject([&](SceneObject& o) {
        for (auto& beh : o.behaviours())
            for (const TypeInfo* t = beh->typeInfo(); t; t = t->base())
                if (t->sceneBudget > 0) ++counts[t];
    });
    for (auto& [type, n] : counts)
        if (n > type->sceneBudget)
            problems.push_back({relPath, "",
                                std::to_string(n) + " " + type->name +
                                    " components: more than a phone can keep up with (" + type->budgetReason +
                                    "; at most " + std::to_string(type->sceneBudget) + " in a scene)"});
}
} // namespace

// Checks everything reachable from build.json and returns the problems of all scenes together. An
// unusable build.json ends the run at once, while a bad scene entry is only reported and the next
// one is tried.
std::vector<LoadProblem> validateData(const std::string& dataDir) {
    std::vector<LoadProblem> problems;
    std::string err;
    json build = readDataJson(dataDir, "build.json", err);
    if (build.is_discarded()) {
        problems.push_back({"build.json", "", err});
        return problems;
    }
    if (!build.is_object() || !build.contains("scenes") || !build["scenes"].is_array()) {
        problems.push_back({"build.json", "", "needs a \"scenes\" list"});
        return problems;
    }
    const json& scenes = build["scenes"];
    if (scenes.size() < 2) problems.push_back({"build.json", "/scenes", "needs the loader and at least one level"});
    for (size_t i = 0; i < scenes.size(); ++i) {
        std::string p = "/scenes/" + std::to_string(i);
        if (!scenes[i].is_string()) {
            problems.push_back({"build.json", p, "expected a scene path"});
            continue;
        }
        std::string rel = scenes[i].get<std::string>();
        // Tested here so the problem points at the entry in build.json; readSceneFile would report
        // it against the scene path instead.
        if (resolveDataPath(dataDir, rel).empty()) {
            problems.push_back({"build.json", p, "path \"" + rel + "\" is outside the data folder"});
            continue;
        }
        // A null engine makes the loader read assets by itself, so no running engine is needed.
        // The build index is the entry's position in the list.
        auto r = readSceneFile(nullptr, dataDir, rel, int(i));
        for (auto& pr : r.problems) problems.push_back(pr);
        // Budgets need a built scene to count in, so they are reported only for scenes that loaded
        // without problems.
        if (r.scene) checkBudgets(*r.scene, rel, problems);
    }
    return problems;
}

} // namespace sb
