#include "engine/core/Input.h"

#include <algorithm>

namespace sb {

namespace {
// Known key names; the index is the key's slot.
constexpr const char* kKeyNames[] = {
    "F1",          "F2",        "F3",         "F4",      "F5",        "F6",     "F7",        "F8",  "F9",
    "F10",         "F11",       "F12",        "Space",   "Return",    "Escape", "Backspace", "Tab", "LeftShift",
    "LeftControl", "LeftArrow", "RightArrow", "UpArrow", "DownArrow", "A",      "B",         "C",   "D",
    "E",           "F",         "G",          "H",       "I",         "J",      "K",         "L",   "M",
    "N",           "O",         "P",          "Q",       "R",         "S",      "T",         "U",   "V",
    "W",           "X",         "Y",          "Z",       "0",         "1",      "2",         "3",   "4",
    "5",           "6",         "7",          "8",       "9",
};
// Table positions index the held, down and up arrays, so the table must not outgrow them.
static_assert(std::size(kKeyNames) <= Input::kMaxKeys);

float keyAxis(const std::array<bool, Input::kMaxKeys>& held, std::string_view neg1, std::string_view neg2,
              std::string_view pos1, std::string_view pos2) {
    auto h = [&](std::string_view k) {
        int i = Input::keyIndex(k);
        return i >= 0 && held[size_t(i)];
    };
    // Two keys for one direction count once, and opposite directions cancel: RightArrow, D and A
    // held together give 1 - 1 = 0.
    return float(h(pos1) || h(pos2)) - float(h(neg1) || h(neg2));
}
} // namespace

int Input::keyIndex(std::string_view name) {
    for (size_t i = 0; i < std::size(kKeyNames); ++i)
        if (name == kKeyNames[i]) return int(i);
    // Single letters may come in lower case from scripts.
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
        char up[2] = {char(name[0] - 'a' + 'A'), 0};
        // Recurses once at most, since the upper-case letter no longer meets the condition: "q" is
        // looked up again as "Q".
        return keyIndex(up);
    }
    return -1;
}

bool Input::keyDown(std::string_view k) const {
    int i = keyIndex(k);
    return i >= 0 && down_[size_t(i)];
}
bool Input::key(std::string_view k) const {
    int i = keyIndex(k);
    return i >= 0 && held_[size_t(i)];
}
bool Input::keyUp(std::string_view k) const {
    int i = keyIndex(k);
    return i >= 0 && up_[size_t(i)];
}

float Input::axis(std::string_view name) const {
    // A non-zero value set through queueAxis overrides the keys: 0.5 on "Horizontal" stays 0.5
    // while A is held. A value of 0 hands the axis back to the keys.
    for (auto& [n, v] : axes_)
        if (n == name && v != 0) return v;
    if (name == "Horizontal") return keyAxis(held_, "LeftArrow", "A", "RightArrow", "D");
    if (name == "Vertical") return keyAxis(held_, "DownArrow", "S", "UpArrow", "W");
    return 0;
}

bool Input::button(std::string_view name) const {
    if (name == "Fire1") return pointerHeld() || key("LeftControl");
    if (name == "Jump") return key("Space");
    return false;
}

bool Input::buttonDown(std::string_view name) const {
    if (name == "Fire1") return pointerDown() || keyDown("LeftControl");
    if (name == "Jump") return keyDown("Space");
    return false;
}

void Input::queueKey(std::string_view k, bool down) {
    Event e;
    e.kind = Event::Kind::Key;
    e.key = keyIndex(k);
    e.down = down;
    // Unknown names have index -1 and are dropped here, because sample() uses the index without
    // checking it.
    if (e.key >= 0) queue_.push_back(std::move(e));
}

void Input::queuePointer(bool down, Vec2 p) {
    Event e;
    e.kind = down ? Event::Kind::PointerDown : Event::Kind::PointerUp;
    e.position = p;
    queue_.push_back(std::move(e));
}

void Input::queuePointerMove(Vec2 p) {
    Event e;
    e.kind = Event::Kind::PointerMove;
    e.position = p;
    queue_.push_back(std::move(e));
}

void Input::queueTouch(int finger, Touch::Phase phase, Vec2 p) {
    Event e;
    e.kind = Event::Kind::Touch;
    e.finger = finger;
    e.phase = phase;
    e.position = p;
    queue_.push_back(std::move(e));
}

void Input::queueAxis(std::string_view name, float value) {
    Event e;
    e.kind = Event::Kind::Axis;
    e.name = std::string(name);
    // Keeps the range the keys also give, so 2.5 is stored as 1.
    e.value = std::clamp(value, -1.0f, 1.0f);
    queue_.push_back(std::move(e));
}

void Input::sample() {
    down_.fill(false);
    up_.fill(false);
    // A press the interface took stays its own until released.
    if (!pointerHeld_) captured_ = hidden_ = false;
    pointerDown_ = pointerUp_ = false;
    // Touches that ended last frame are gone; the rest are stationary until moved.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == Touch::Phase::Ended; });
    for (auto& t : touches_) t.phase = Touch::Phase::Stationary;
    // One pointer change a frame: after a press or a release the frame's later pointer
    // events wait for the next frame, so every press is seen held for at least one
    // frame and a quick second tap is not lost. The moves after a press wait too: a phone or a slow browser frame
    // brings the press together with the finger's first moves, and the press frame's hit tests and press calls must see
    // where the finger went down, not where it was at the end of the frame.
    pending_.swap(queue_);
    queue_.clear();
    for (size_t i = 0; i < pending_.size(); ++i) {
        Event& e = pending_[i];
        const bool pointerEvent = e.kind == Event::Kind::PointerDown || e.kind == Event::Kind::PointerUp ||
                                  e.kind == Event::Kind::PointerMove;
        if (pointerEvent && (pointerDown_ || pointerUp_)) {
            queue_.push_back(e);
            continue;
        }
        switch (e.kind) {
        case Event::Kind::Key:
            if (e.down && !held_[size_t(e.key)]) {
                held_[size_t(e.key)] = true;
                down_[size_t(e.key)] = true;
            } else if (!e.down && held_[size_t(e.key)]) {
                if (down_[size_t(e.key)]) {
                    queue_.push_back(e);
                    break;
                }
                held_[size_t(e.key)] = false;
                up_[size_t(e.key)] = true;
            }
            break;
        case Event::Kind::PointerDown:
            pointer_ = e.position;
            if (!pointerHeld_) {
                pointerDown_ = pointerHeld_ = true;
                captured_ = hidden_ = false; // a new press is nobody's yet
            }
            break;
        case Event::Kind::PointerUp:
            pointer_ = e.position;
            if (pointerHeld_) {
                pointerHeld_ = false;
                pointerUp_ = true;
            }
            break;
        case Event::Kind::PointerMove:
            pointer_ = e.position;
            break;
        case Event::Kind::Touch: {
            auto it =
                std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.finger == e.finger; });
            if (it == touches_.end()) {
                touches_.push_back({e.finger, e.position, Touch::Phase::Began});
            } else {
                it->position = e.position;
                if (e.phase == Touch::Phase::Ended || it->phase != Touch::Phase::Began) it->phase = e.phase;
            }
            break;
        }
        case Event::Kind::Axis: {
            auto it = std::find_if(axes_.begin(), axes_.end(), [&](auto& a) { return a.first == e.name; });
            if (it == axes_.end()) axes_.emplace_back(e.name, e.value);
            else it->second = e.value;
            break;
        }
        }
    }
    pending_.clear();
}

void Input::clear() {
    queue_.clear();
    held_.fill(false);
    down_.fill(false);
    up_.fill(false);
    pointerDown_ = pointerHeld_ = pointerUp_ = false;
    captured_ = hidden_ = false;
    touches_.clear();
    axes_.clear();
}

} // namespace sb
