/*
 * Turns the JSON value of a text field into a path and the file's contents. Null clears the field;
 * a rejected value is reported and returns early, before the field is touched, so it keeps what it
 * held.
 */
#include "engine/core/TextResource.h"

#include "engine/core/SceneLoader.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace sb {

void FieldCodec<TextResource>::read(TextResource& r, const nlohmann::json& j, LoadContext& c) {
    if (j.is_null()) {
        r = {};
        return;
    }
    if (!j.is_string()) {
        c.error("expected the path of a text file");
        return;
    }
    std::string rel = j.get<std::string>();
    std::string full = resolveDataPath(c.dataDir(), rel);
    if (full.empty()) {
        c.error("path \"" + rel + "\" is outside the data folder");
        return;
    }
    // With an error code, a file that cannot be examined is reported below instead of throwing.
    std::error_code ec;
    auto size = std::filesystem::file_size(full, ec);
    if (ec) {
        c.error("file \"" + rel + "\" not found");
        return;
    }
    if (size > kMaxDataFileBytes) {
        c.error("file \"" + rel + "\" is larger than 16 MiB");
        return;
    }
    std::ifstream in(full, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    r.path = rel;
    r.text = ss.str();
}

} // namespace sb
