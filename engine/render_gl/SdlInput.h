// The window's input: drains SDL's event queue once per frame into sb::Input,
// before engine.frame() samples it.
//  - keys by our names ("F1".."F12", "Space", "Return", "Escape", "Backspace",
//    "Tab", "LeftShift", "LeftControl", arrows "LeftArrow"..., "A".."Z",
//    "0".."9"); held-key repeats are dropped, other keys ignored;
//  - the mouse's first button as the primary pointer, and mouse motion, in
//    screen pixels (GlContext::windowToScreen); SDL also reports a touch as
//    this pointer, so a phone's first finger presses like the mouse;
//  - touches with finger numbers 0, 1, 2... (the lowest free number when a
//    finger goes down, freed when it lifts), in screen pixels;
//  - closing the window, and focus lost or gained (also the app being sent to
//    the background or brought back), reported for the caller to act on.
// Main thread only, like SDL's event queue.
#pragma once

#include "engine/core/Input.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace sb {

class GlContext;

class SdlInput {
public:
    struct WindowEvents {
        bool quit = false;         // the window was closed (or the program asked to quit)
        bool focusChanged = false; // focus differs from the previous pump's end
        bool focused = true;       // focus now
    };

    // Starts SDL's event queue (it works without a display). `context` converts
    // window coordinates and must outlive this.
    explicit SdlInput(GlContext& context);
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Takes every waiting event: input goes to `input`'s queue, window events
    // into the result. Call once per frame, before the frame.
    WindowEvents pump(Input& input);
    bool focused() const { return focused_; }

private:
    int fingerNumber(int64_t id, bool claim);
    void releaseFinger(int64_t id);
    Vec2 touchPoint(float x, float y) const;

    GlContext& context_;
    bool started_ = false;
    bool focused_ = true;
    std::vector<std::pair<int64_t, int>> fingers_; // SDL finger id -> our number
};

} // namespace sb
