// A text file of the data folder read into a field at load time: in scene data,
// its path ("haptics/stamp.ahap"). A missing file is a load problem.
#pragma once

#include "engine/core/Reflection.h"

#include <string>

namespace sb {

struct TextResource {
    std::string path; // inside the data folder
    std::string text; // the file's contents

    bool empty() const { return text.empty(); }
};

template <>
struct FieldCodec<TextResource> {
    static constexpr const char* name = "text file";
    static void read(TextResource& r, const nlohmann::json& j, LoadContext& c);
};

} // namespace sb
