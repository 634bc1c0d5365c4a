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
// Fills every block "<!-- fields: Type -->" ... "<!-- /fields -->" of a Markdown
// text with the current field table of that type.
std::string fillFieldTables(const std::string& text);

// `snackbox schema`: writes the schema to `jsonPath` and the reference to
// `markdownPath`, and fills the field tables of the guide at `guidePath` in
// place (each may be empty; the schema goes to `out` when all are).
int runSchema(const std::string& jsonPath, const std::string& markdownPath, const std::string& guidePath,
              std::ostream& out);

} // namespace sb
