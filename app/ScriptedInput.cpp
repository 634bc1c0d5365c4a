/*
 * Turns a script of JSON lines into queued input, frame by frame. load reads the file and hands
 * its text to loadText, which checks the lines, keeps the good ones sorted by frame and warns
 * about keys left held. feed then walks that list with a cursor that only moves forward, so it is
 * meant to be called with rising frame numbers. A click or tap becomes a press at once and a
 * stored release that a later feed sends. Refused lines and targets not found add to one shared
 * problem count, while an unusable file sets a separate flag.
 */
#include "app/ScriptedInput.h"

#include "app/OutsideFile.h"

#include "engine/core/JsonText.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <map>
#include <sstream>

namespace sb {

bool ScriptedInput::load(const std::string& path) {
    std::string script, error;
    if (!readOutsideFile(path, kMaxScriptBytes, script, error)) {
        Log::error("input script " + path + " cannot be used: " + error);
        malformed_ = true;
        return false;
    }
    // JSON lines are text: a NUL byte means some other file was given.
    if (script.find('\0') != std::string::npos) {
        Log::error("input script " + path + " cannot be used: it is not text (it holds NUL bytes)");
        malformed_ = true;
        return false;
    }
    return loadText(script, path);
}

bool ScriptedInput::loadText(const std::string& script, const std::string& path) {
    std::istringstream in(script);
    std::string text;
    // Counts blank lines too, so the number in a report matches the line in an editor.
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
        auto bad = [&](const std::string& why) {
            ++problems_;
            Log::error("input script " + path + ":" + std::to_string(number) + ": " + why + "; line skipped");
        };
        std::string parseError;
        nlohmann::json j = parseJsonText(text, parseError);
        if (j.is_discarded() || !j.is_object()) {
            bad("not a JSON object");
            continue;
        }
        // The order matters: get would throw on a missing or non-numeric value, and the earlier
        // tests stop that. 10.0 is refused, as it parses as a floating-point number.
        if (!j.contains("frame") || !j["frame"].is_number_integer() || j["frame"].get<long long>() < 0) {
            bad("\"frame\" must be a whole number from 0");
            continue;
        }
        if (!j.contains("type") || !j["type"].is_string()) {
            bad("\"type\" is missing");
            continue;
        }
        ScriptLine l;
        l.frame = j["frame"].get<long long>();
        l.type = j["type"].get<std::string>();
        // The finite test refuses a number too large for a float, such as 1e39, before it can
        // become a screen position or an axis value.
        auto num = [&](const char* k, float& out) {
            if (!j.contains(k) || !j[k].is_number()) return false;
            out = j[k].get<float>();
            return std::isfinite(out);
        };
        auto str = [&](const char* k, std::string& out) {
            if (!j.contains(k) || !j[k].is_string()) return false;
            out = j[k].get<std::string>();
            return true;
        };
        // Keys are checked against the input's own table here, but a click or tap target can only
        // be looked up in feed, when the scene exists. A wrong target therefore passes loading and
        // counts as a problem at its frame.
        bool ok = true;
        if (l.type == "pointer_down" || l.type == "pointer_move" || l.type == "pointer_up")
            ok = num("x", l.x) && num("y", l.y);
        else if (l.type == "key_down" || l.type == "key_up") ok = str("key", l.key) && Input::keyIndex(l.key) >= 0;
        else if (l.type == "click" || l.type == "tap") ok = str("target", l.target);
        else if (l.type == "axis") ok = str("name", l.key) && num("value", l.value);
        else if (l.type == "focus_lost" || l.type == "focus_gained") ok = true;
        else {
            bad("unknown type \"" + l.type + "\"");
            continue;
        }
        if (!ok) {
            bad("missing or bad fields for \"" + l.type + "\"");
            continue;
        }
        lines_.push_back(std::move(l));
    }
    // feed stops at the first line of a later frame, so the list must be in frame order. The sort
    // is stable because lines of one frame must keep their written order: a pointer_down and
    // pointer_up both at frame 10 would otherwise be free to swap.
    std::stable_sort(lines_.begin(), lines_.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
    warnHeldKeys(path);
    return true;
}

void ScriptedInput::warnHeldKeys(const std::string& path) const {
    // The input keeps a key held until its release: a press while it is held is
    // no press at all, so the script would not do what it reads as.
    struct Press {
        std::string name;
        long long frame;
    };
    std::map<int, Press> held; // by key, as "q" and "Q" are one key
    auto warnAt = [&](const std::string& key, long long frame, const std::string& what) {
        Log::warning("input script " + path + ": key_down \"" + key + "\" at frame " + std::to_string(frame) +
                     " has no key_up " + what + "; the key stays held and its later presses do nothing");
    };
    for (const ScriptLine& l : lines_) {
        if (l.type == "key_up") held.erase(Input::keyIndex(l.key));
        if (l.type != "key_down") continue;
        // emplace leaves an existing entry alone, which is how a second press shows. With key_down
        // at 10 and 30 and key_up at 40, the press at 30 finds the one from 10, warns about it and
        // takes its place; the release at 40 then clears it, so nothing is left for the final
        // loop.
        auto [it, added] = held.emplace(Input::keyIndex(l.key), Press{l.key, l.frame});
        if (!added) {
            warnAt(it->second.name, it->second.frame, "before the next one at frame " + std::to_string(l.frame));
            it->second = {l.key, l.frame};
        }
    }
    for (const auto& [key, press] : held) warnAt(press.name, press.frame, "after it");
}

void ScriptedInput::feed(Engine& engine, long long frame) {
    Input& in = engine.input();
    // Due releases go out before this frame's lines, so an earlier click is let go before a new
    // press is queued. After an erase the next entry has moved to index i, hence no increment
    // there.
    for (size_t i = 0; i < releases_.size();) {
        if (releases_[i].frame <= frame) {
            in.queuePointer(false, releases_[i].at);
            releases_.erase(releases_.begin() + long(i));
        } else {
            ++i;
        }
    }
    // The test is "at or before", so lines of frames that were passed over still run, late, at the
    // next call. Focus lines act on the engine directly instead of going through the input queue.
    while (next_ < lines_.size() && lines_[next_].frame <= frame) {
        const ScriptLine& l = lines_[next_++];
        if (l.type == "pointer_down") in.queuePointer(true, {l.x, l.y});
        else if (l.type == "pointer_up") in.queuePointer(false, {l.x, l.y});
        else if (l.type == "pointer_move") in.queuePointerMove({l.x, l.y});
        else if (l.type == "key_down") in.queueKey(l.key, true);
        else if (l.type == "key_up") in.queueKey(l.key, false);
        else if (l.type == "axis") in.queueAxis(l.key, l.value);
        else if (l.type == "focus_lost") engine.applicationPause(true);
        else if (l.type == "focus_gained") engine.applicationPause(false);
        else {
            // Only click and tap are left here, as loadText refuses other types. A locator that
            // was not set gives no point, so the line is counted as a problem like a missing
            // target.
            const Locator& find = l.type == "click" ? clickLocator_ : tapLocator_;
            std::optional<Vec2> at = find ? find(engine, l.target) : std::nullopt;
            if (!at) {
                ++problems_;
                // The target is outside text: shown shortened, so a huge one cannot flood the log.
                std::string shown = l.target.size() > 80 ? l.target.substr(0, 80) + "..." : l.target;
                Log::error("input script: frame " + std::to_string(l.frame) + ": " + l.type + " target \"" + shown +
                           "\" was not found or cannot be pressed");
                continue;
            }
            // Press now, release on the next frame: a click is seen as a press and a release.
            in.queuePointer(true, *at);
            releases_.push_back({frame + 1, *at});
        }
    }
}

// Pending releases count as unfinished work. After a click fed at frame 30, done(30) is false
// because its release waits for 31; once feed(31) has sent it, done(31) is true.
bool ScriptedInput::done(long long frame) const {
    return next_ >= lines_.size() &&
           std::all_of(releases_.begin(), releases_.end(), [&](auto& r) { return r.frame < frame; });
}

} // namespace sb
