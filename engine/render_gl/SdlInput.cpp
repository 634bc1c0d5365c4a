/*
 * Turns SDL's waiting events into calls on the Input given to pump(), or into flags of the
 * returned WindowEvents. Keys go through a name table, mouse and finger positions through the
 * context's window-to-screen conversion. Two pieces of state outlive a pump: the focus flag, and
 * the list of fingers now down, which keeps a finger's number the same from its press to its lift.
 */
#include "engine/render_gl/SdlInput.h"

#include "engine/core/Log.h"
#include "engine/render_gl/GlContext.h"

#include <SDL.h>

#include <algorithm>

namespace sb {
namespace {

const char* keyName(SDL_Keycode k) {
    static constexpr const char* kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                               "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    static constexpr const char* kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    static constexpr const char* kFunction[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                "F7", "F8", "F9", "F10", "F11", "F12"};
    // Letter, digit and F1 to F12 keycodes each run without gaps in SDL, so the distance from the
    // first is the table index: SDLK_c - SDLK_a is 2, which gives "C".
    if (k >= SDLK_a && k <= SDLK_z) return kLetters[k - SDLK_a];
    if (k >= SDLK_0 && k <= SDLK_9) return kDigits[k - SDLK_0];
    if (k >= SDLK_F1 && k <= SDLK_F12) return kFunction[k - SDLK_F1];
    switch (k) {
    case SDLK_SPACE:
        return "Space";
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return "Return";
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: // a phone's back button is the game's Escape
        return "Escape";
    case SDLK_BACKSPACE:
        return "Backspace";
    case SDLK_TAB:
        return "Tab";
    case SDLK_LSHIFT:
        return "LeftShift";
    case SDLK_LCTRL:
        return "LeftControl";
    case SDLK_LEFT:
        return "LeftArrow";
    case SDLK_RIGHT:
        return "RightArrow";
    case SDLK_UP:
        return "UpArrow";
    case SDLK_DOWN:
        return "DownArrow";
    default:
        // Null makes pump() drop the key.
        return nullptr;
    }
}

} // namespace

SdlInput::SdlInput(GlContext& context) : context_(context) {
    // started_ records success, so that the destructor gives back only a start that happened (SDL
    // counts them) and pump() polls nothing after a failure.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
        Log::error(std::string("input: SDL events cannot start: ") + SDL_GetError());
    else started_ = true;
}

SdlInput::~SdlInput() {
    if (started_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

int SdlInput::fingerNumber(int64_t id, bool claim) {
    for (const auto& f : fingers_)
        if (f.first == id) return f.second;
    if (!claim) return -1;
    // Counts up past the numbers in use: with 0 and 2 down, the next finger gets 1.
    int n = 0;
    while (std::any_of(fingers_.begin(), fingers_.end(), [n](const auto& f) { return f.second == n; })) ++n;
    fingers_.emplace_back(id, n);
    return n;
}

void SdlInput::releaseFinger(int64_t id) {
    std::erase_if(fingers_, [id](const auto& f) { return f.first == id; });
}

Vec2 SdlInput::touchPoint(float x, float y) const {
    // SDL gives touches in 0..1 of the window.
    int w = context_.width(), h = context_.height();
    // Without a window the context's own size stands in. In a window 800 wide, x = 0.25 becomes
    // 200 before the conversion.
    if (SDL_Window* win = context_.window()) SDL_GetWindowSize(win, &w, &h);
    return context_.windowToScreen({x * float(w), y * float(h)});
}

SdlInput::WindowEvents SdlInput::pump(Input& input) {
    WindowEvents out;
    // Compared once the queue is empty, so a loss and a gain within one pump cancel out and
    // focusChanged stays false.
    const bool focusedBefore = focused_;
    SDL_Event e;
    while (started_ && SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            out.quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) out.quit = true;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focused_ = false;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused_ = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            focused_ = false;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            focused_ = true;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // This leaves the switch, not the loop; the remaining events are still read.
            if (e.key.repeat) break;
            if (const char* name = keyName(e.key.keysym.sym)) input.queueKey(name, e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT)
                input.queuePointer(e.type == SDL_MOUSEBUTTONDOWN,
                                   context_.windowToScreen({float(e.button.x), float(e.button.y)}));
            break;
        case SDL_MOUSEMOTION:
            input.queuePointerMove(context_.windowToScreen({float(e.motion.x), float(e.motion.y)}));
            break;
        case SDL_FINGERDOWN: {
            const int n = fingerNumber(e.tfinger.fingerId, true);
            input.queueTouch(n, Touch::Phase::Began, touchPoint(e.tfinger.x, e.tfinger.y));
            break;
        }
        case SDL_FINGERMOTION: {
            // A move or lift claims no number, so one whose press was not seen is ignored.
            const int n = fingerNumber(e.tfinger.fingerId, false);
            if (n >= 0) input.queueTouch(n, Touch::Phase::Moved, touchPoint(e.tfinger.x, e.tfinger.y));
            break;
        }
        case SDL_FINGERUP: {
            const int n = fingerNumber(e.tfinger.fingerId, false);
            if (n >= 0) input.queueTouch(n, Touch::Phase::Ended, touchPoint(e.tfinger.x, e.tfinger.y));
            // Freed after the Ended touch is queued, since that needs the number; an unknown id
            // frees nothing.
            releaseFinger(e.tfinger.fingerId);
            break;
        }
        default:
            break;
        }
    }
    out.focused = focused_;
    out.focusChanged = focused_ != focusedBefore;
    return out;
}

} // namespace sb
