/*
 * Wraps the throwing parser and turns its exceptions into a message; `error` is left untouched on
 * success, so callers should test the returned value.
 */
#include "engine/core/JsonText.h"

namespace sb {

nlohmann::json parseJsonText(std::string_view text, std::string& error) {
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        // Caught before its base class because only parse_error carries the byte position.
        error = "not valid JSON at byte " + std::to_string(e.byte) + ": " + e.what();
    } catch (const nlohmann::json::exception& e) {
        error = std::string("not valid JSON: ") + e.what();
    }
    return nlohmann::json(nlohmann::json::value_t::discarded);
}

} // namespace sb
