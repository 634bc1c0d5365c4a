// Scene data: reads JSON scenes and prefabs, reports every problem with file,
// JSON path and reason, and builds the objects without running them. The
// validator command and the engine's loader share this one path.
//
// Scene file:  {"name": "Level", "objects": [object, ...]}
// Object:      {"id": 3, "name": "Duck", "tag": "Player", "layer": 9, "active": true,
//               "position": [x,y,z], "rotation": [ex,ey,ez] (degrees), "scale": [x,y,z],
//               "components": [{"type": "Pavu_Player", "enabled": true, "fields": {...}}],
//               "children": [object, ...]}
// Prefab use:  {"id": 4, "prefab": "prefabs/GameRoot.json", "name": ..., transform...,
//               "components": [overrides or additions by type], "children": [...],
//               "overrides": [{"path": "Child/Path", "active": b, "components": [...]}]}
// Prefab file: a scene file whose "objects" hold exactly one root.
// References:  an id (3), "3/Child/Path" (below object 3), {"prefab": "prefabs/x.json"}
//              (a template), {"asset": "assets/x.json"} (a shared data asset), or null.
#pragma once

#include "engine/core/Scene.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

class Engine;

struct LoadProblem {
    std::string file;
    std::string path;   // JSON pointer, e.g. "/objects/5/children/0/components/1/fields/speed"
    std::string reason; // what is wrong, with "did you mean ..." for a near miss
    // The same path naming the objects and components it passes through, e.g.
    // "/objects/5 \"Board\"/children/0 \"Switch1\"/components/1 \"Kexo_Switch\"/fields/speed";
    // empty when nothing on the way has a name.
    std::string named = "";
    // Where the value at `path` starts in the file (from 1; 0 when unknown).
    int line = 0;
    int column = 0;
};
// "file:line:column: pointer (named path): reason" (without line and column when unknown).
std::string describe(const LoadProblem& p);

// The path `pointer` inside `doc` with the name of every object ("name") and
// component ("type") it passes through; "" when none has one.
std::string namedPath(const nlohmann::json& doc, const std::string& pointer);
// The candidate nearest to `name` within a small edit distance (case counts for
// less than a letter), or "" when none is near enough to be a likely slip.
std::string closestName(const std::string& name, const std::vector<std::string>& candidates);

// Limits that keep a bad file from taking the game down.
constexpr size_t kMaxDataFileBytes = 16u * 1024u * 1024u;
constexpr int kMaxJsonDepth = 64;
constexpr size_t kMaxSceneObjects = 100000;
constexpr size_t kMaxProblemsPerFile = 100;

struct SceneFileResult {
    std::unique_ptr<Scene> scene; // null when the scene cannot load
    std::vector<LoadProblem> problems;
};

// Reads, checks and builds `relPath` (inside `dataDir`). With any problem the scene
// is refused whole. `engine` may be null (the validator): assets are then loaded
// privately. `progress` (optional) climbs to 0.9. `sceneChecks` off skips the
// checks of the scene as a whole (for a tool that makes them itself, in its own words).
SceneFileResult readSceneFile(Engine* engine, const std::string& dataDir, const std::string& relPath, int buildIndex,
                              std::atomic<float>* progress = nullptr, bool sceneChecks = true);

// The same for the text of a scene already in memory, as if read from `relPath`
// (prefabs and assets it names are still read from `dataDir`).
SceneFileResult readSceneText(Engine* engine, const std::string& dataDir, const std::string& relPath,
                              std::string_view text, int buildIndex, std::atomic<float>* progress = nullptr,
                              bool sceneChecks = true);

// A check of a built scene as a whole, for what no single field shows (a lights
// board that cannot be won): each returned text is a problem, and the scene is
// refused. The game registers its checks once, at start-up; the loader (and so
// the validator) runs every one on every scene that is otherwise sound.
struct SceneCheck {
    std::string name;
    std::function<std::vector<std::string>(const Scene&)> fn;
};
void addSceneCheck(std::string name, std::function<std::vector<std::string>(const Scene&)> fn);
const std::vector<SceneCheck>& sceneCheckList();
// Turns the check named `name` off (or on again), for tests of behaviours on
// boards made to be unwinnable; returns whether it was on.
bool enableSceneCheck(const std::string& name, bool on);

// Reads a JSON data file inside `dataDir` with the size and depth limits; on failure
// returns a discarded value and sets `error`.
nlohmann::json readDataJson(const std::string& dataDir, const std::string& relPath, std::string& error);
// The text of a data file inside `dataDir`, with the size limit; false with `error` set.
bool readDataText(const std::string& dataDir, const std::string& relPath, std::string& text, std::string& error);
// The same limits and parse for the text of `relPath` (named in the error).
nlohmann::json parseDataJson(const std::string& relPath, std::string_view text, std::string& error);
// Resolves `relPath` inside `dataDir`; "" when it would leave the folder.
std::string resolveDataPath(const std::string& dataDir, const std::string& relPath);

// Loads a data asset file {"type": "FloatVariable", "fields": {...}}.
std::unique_ptr<DataAsset> readAssetFile(const std::string& dataDir, const std::string& relPath,
                                         const TypeInfo* expected, std::string& error);
// The same for the text of an asset file already in memory, as if read from `relPath`.
std::unique_ptr<DataAsset> readAssetText(const std::string& dataDir, const std::string& relPath, std::string_view text,
                                         const TypeInfo* expected, std::string& error);

// Checks every scene of `data/build.json` (and the build list itself).
std::vector<LoadProblem> validateData(const std::string& dataDir);

} // namespace sb
