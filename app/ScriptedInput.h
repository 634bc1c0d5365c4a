// Scripted input for headless runs and QA: JSON lines, each with "frame" and
// "type" (pointer_down / pointer_move / pointer_up with x, y; key_down / key_up
// with key; click with an interface element path; tap with a scene object path;
// axis with name and value; focus_lost and focus_gained, as when the phone
// sends the game to the background and back). Lines are fed to the engine's input before the
// frame they name.
#pragma once

#include "engine/core/Engine.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sb {

struct ScriptLine {
    long long frame = 0;
    std::string type;
    float x = 0, y = 0;
    std::string key;    // keys, axis names
    std::string target; // click and tap paths
    float value = 0;
};

class ScriptedInput {
public:
    static constexpr std::size_t kMaxScriptBytes = 16u << 20;

    // Reads the script; bad lines are reported (file, line number, reason) and
    // skipped. False when the file itself is unusable (not a regular file, over
    // kMaxScriptBytes, unreadable, binary): `malformed()` then says so.
    bool load(const std::string& path);
    // The same for a script already in memory, named `path` in the reports. A
    // `key_down` with no `key_up` of that key before its next press (or at all)
    // leaves the key held, so its later presses do nothing: each gets a warning.
    bool loadText(const std::string& script, const std::string& path);

    // Lines that could not run so far: refused at load, or a click or tap whose
    // target was not found. A run that had any did not do what its script says.
    int problems() const { return problems_; }
    bool malformed() const { return malformed_; }
    void add(ScriptLine line) { lines_.push_back(std::move(line)); }

    // Screen point of an interface element or a scene object, for click and tap.
    using Locator = std::function<std::optional<Vec2>(Engine&, const std::string& path)>;
    void setClickLocator(Locator l) { clickLocator_ = std::move(l); }
    void setTapLocator(Locator l) { tapLocator_ = std::move(l); }

    // Queues the lines of `frame` (and the releases of earlier clicks and taps).
    void feed(Engine& engine, long long frame);
    bool done(long long frame) const;

private:
    void warnHeldKeys(const std::string& path) const;
    std::vector<ScriptLine> lines_;
    size_t next_ = 0;
    Locator clickLocator_, tapLocator_;
    struct Release {
        long long frame;
        Vec2 at;
    };
    std::vector<Release> releases_;
    int problems_ = 0;
    bool malformed_ = false;
};

} // namespace sb
