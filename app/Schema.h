// The JSON Schema of scene, prefab and asset files and the Markdown field
// reference, both generated from the reflection registry: what a type
// registers is what the schema and the reference say.
#pragma once

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>

namespace sb {

nlohmann::json sceneSchema();
std::string fieldReference();

// `snackbox schema`: writes the schema to `jsonPath` and the reference to
// `markdownPath` (either may be empty; the schema goes to `out` when both are).
int runSchema(const std::string& jsonPath, const std::string& markdownPath, std::ostream& out);

} // namespace sb
