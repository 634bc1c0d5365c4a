// Input, sampled once per frame: keys, the primary pointer (mouse button or a
// touch), touches with finger numbers, named axes and buttons. Back ends (the
// window, scripted input) queue raw events; sample() turns them into the
// went-down / held / released state of the frame.
#pragma once

#include "engine/core/Math.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

struct Touch {
    int finger = 0;
    Vec2 position;
    enum class Phase { Began, Moved, Stationary, Ended } phase = Phase::Began;
};

class Input {
public:
    static constexpr int kMaxKeys = 64;
    // Index of a key name ("F1", "Space", "Q", "LeftArrow", ...), or -1 when unknown.
    static int keyIndex(std::string_view name);

    bool keyDown(std::string_view key) const; // went down this frame
    bool key(std::string_view key) const;     // held
    bool keyUp(std::string_view key) const;   // released this frame

    // The primary pointer as the world sees it: a press the interface took (see
    // capturePointer) is not there, from its frame down to its release, so a
    // tap on a panel or a button never reaches the level beneath.
    bool pointerDown() const { return pointerDown_ && !hidden_; }
    bool pointerHeld() const { return pointerHeld_ && !hidden_; }
    bool pointerUp() const { return pointerUp_ && !hidden_; }
    // The primary pointer whoever took the press: for the interface itself.
    bool pointerDownOnAny() const { return pointerDown_; }
    bool pointerHeldOnAny() const { return pointerHeld_; }
    bool pointerUpOnAny() const { return pointerUp_; }
    // Screen pixels, x right, y up from the bottom-left corner; depth 0. In the frame a
    // press goes down it is where the press went down; pointer events queued after the
    // press (moves, the release, another press) are sampled from the next frame on.
    Vec3 pointerPosition() const { return {pointer_.x, pointer_.y, 0}; }
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return int(touches_.size()); }

    // Set by the interface when this frame's press began on one of its elements, so
    // that the world (colliders, drags) leaves that press alone; it holds until the
    // frame after the press's release.
    void capturePointer() { captured_ = hidden_ = pointerHeld_; }
    // Lets the world read the captured press after all (pointerDown and the
    // rest), for an element that drives the world with the finger: a screen
    // joystick, an item button whose item the finger then drags. The press
    // stays captured: colliders still take no press from it.
    void sharePointerWithWorld() { hidden_ = false; }
    bool pointerCaptured() const { return captured_; }

    // Named axes in -1..1 ("Horizontal", "Vertical"), from keys or set directly.
    float axis(std::string_view name) const;
    // Named buttons ("Fire1": the primary pointer or Ctrl).
    bool button(std::string_view name) const;
    bool buttonDown(std::string_view name) const;

    // --- back-end side: queue raw events, then sample once per frame -------------
    void queueKey(std::string_view key, bool down);
    void queuePointer(bool down, Vec2 position);
    void queuePointerMove(Vec2 position);
    void queueTouch(int finger, Touch::Phase phase, Vec2 position);
    void queueAxis(std::string_view name, float value);
    void sample();
    void clear();

private:
    struct Event {
        enum class Kind { Key, PointerDown, PointerUp, PointerMove, Touch, Axis } kind = Kind::Key;
        int key = -1;
        bool down = false;
        Vec2 position;
        int finger = 0;
        Touch::Phase phase = Touch::Phase::Began;
        std::string name;
        float value = 0;
    };
    std::vector<Event> queue_;
    std::vector<Event> pending_;
    std::array<bool, kMaxKeys> held_{};
    std::array<bool, kMaxKeys> down_{};
    std::array<bool, kMaxKeys> up_{};
    bool pointerDown_ = false, pointerHeld_ = false, pointerUp_ = false;
    bool captured_ = false; // the interface took the press being held
    bool hidden_ = false;   // and keeps it from the world
    Vec2 pointer_;
    std::vector<Touch> touches_;
    std::vector<std::pair<std::string, float>> axes_;
};

} // namespace sb
