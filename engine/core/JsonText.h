// Parsing of outside text (scene data, saves, scripts): every fault of the parser,
// a syntax error or a number beyond the double range alike, comes back as a
// reason with its position, never as an exception.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace sb {

// The JSON value of `text`, or a discarded value with `error` set.
nlohmann::json parseJsonText(std::string_view text, std::string& error);

// Where a value of a JSON text starts, for messages a person can jump to.
struct TextPosition {
    int line = 0;   // from 1; 0 when unknown
    int column = 0; // from 1, in bytes
};
// The position of the value at `pointer` ("/objects/3/fields/speed", keys as
// written, no escapes) in `text`; where the path leaves the text, the position of
// the deepest value on it that exists ({0, 0} when the text is not JSON there).
TextPosition jsonPointerPosition(std::string_view text, std::string_view pointer);

} // namespace sb
