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
#include <memory>
#include <string>
#include <vector>

namespace sb {

class Engine;

struct LoadProblem {
    std::string file;
    std::string path;
    std::string reason;
};
std::string describe(const LoadProblem& p);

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
// privately. `progress` (optional) climbs to 0.9.
SceneFileResult readSceneFile(Engine* engine, const std::string& dataDir, const std::string& relPath, int buildIndex,
                              std::atomic<float>* progress = nullptr);

// Reads a JSON data file inside `dataDir` with the size and depth limits; on failure
// returns a discarded value and sets `error`.
nlohmann::json readDataJson(const std::string& dataDir, const std::string& relPath, std::string& error);
// Resolves `relPath` inside `dataDir`; "" when it would leave the folder.
std::string resolveDataPath(const std::string& dataDir, const std::string& relPath);

// Loads a data asset file {"type": "FloatVariable", "fields": {...}}.
std::unique_ptr<DataAsset> readAssetFile(const std::string& dataDir, const std::string& relPath,
                                         const TypeInfo* expected, std::string& error);

// Checks every scene of `data/build.json` (and the build list itself).
std::vector<LoadProblem> validateData(const std::string& dataDir);

} // namespace sb
