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

} // namespace sb
