#include "engine/core/JsonText.h"

#include <string>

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

namespace {

// Just enough of a JSON scanner to walk to a value without building the tree.
class Walker {
public:
    explicit Walker(std::string_view t) : t_(t) {}
    size_t at = 0;

    void space() {
        while (at < t_.size() && (t_[at] == ' ' || t_[at] == '\n' || t_[at] == '\r' || t_[at] == '\t')) ++at;
    }
    bool peek(char c) const { return at < t_.size() && t_[at] == c; }
    // Reads a string at `at` (which must be a '"'); false at the end of the text.
    bool string(std::string* out) {
        ++at;
        while (at < t_.size()) {
            char c = t_[at++];
            if (c == '"') return true;
            if (c == '\\' && at < t_.size()) {
                // Keys of scene data are plain names: an escape is kept as written.
                if (out) out->push_back(c);
                c = t_[at++];
            }
            if (out) out->push_back(c);
        }
        return false;
    }
    // Skips one value; false when the text ends first.
    bool skip() {
        space();
        if (at >= t_.size()) return false;
        if (peek('"')) return string(nullptr);
        if (!peek('{') && !peek('[')) {
            while (at < t_.size() && t_[at] != ',' && t_[at] != ']' && t_[at] != '}') ++at;
            return true;
        }
        int depth = 0;
        while (at < t_.size()) {
            char c = t_[at];
            if (c == '"') {
                if (!string(nullptr)) return false;
                continue;
            }
            ++at;
            if (c == '{' || c == '[') ++depth;
            else if ((c == '}' || c == ']') && --depth == 0) return true;
        }
        return false;
    }
    // Moves from the container at `at` to its member `key` (or element `key` of a
    // list); false, staying put, when there is none.
    bool enter(std::string_view key) {
        const size_t start = at;
        if (peek('{')) {
            ++at;
            for (space(); at < t_.size() && !peek('}'); space()) {
                std::string name;
                if (!peek('"') || !string(&name)) break;
                space();
                if (!peek(':')) break;
                ++at;
                space();
                if (name == key) return true;
                if (!skip()) break;
                space();
                if (peek(',')) ++at;
            }
        } else if (peek('[') && !key.empty() && key.find_first_not_of("0123456789") == std::string_view::npos &&
                   key.size() < 10) {
            size_t index = std::stoul(std::string(key));
            ++at;
            for (size_t i = 0;; ++i) {
                space();
                if (at >= t_.size() || peek(']')) break;
                if (i == index) return true;
                if (!skip()) break;
                space();
                if (peek(',')) ++at;
            }
        }
        at = start;
        return false;
    }

private:
    std::string_view t_;
};

} // namespace

TextPosition jsonPointerPosition(std::string_view text, std::string_view pointer) {
    Walker w(text);
    w.space();
    if (w.at >= text.size()) return {};
    size_t pos = 1;
    while (pos <= pointer.size() && !pointer.empty()) {
        size_t end = pointer.find('/', pos);
        if (end == std::string_view::npos) end = pointer.size();
        if (!w.enter(pointer.substr(pos, end - pos))) break;
        pos = end + 1;
    }
    TextPosition p{1, 1};
    for (size_t i = 0; i < w.at; ++i) {
        if (text[i] == '\n') {
            ++p.line;
            p.column = 1;
        } else {
            ++p.column;
        }
    }
    return p;
}

} // namespace sb
