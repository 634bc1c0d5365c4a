// Counts the active objects of a tag in the scene (pieces not yet dust, boxes
// still on the roof), shows the count on an optional text, and raises
// onNoneLeft once, when the last of them is gone. Objects being destroyed no
// longer count. Once the level is decided the count stands still.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"

#include <string>

namespace sb {

class UiText;

class LevelTagCount : public Behaviour {
public:
    // Scene data, in registration order.
    std::string tag;           // objects of this exact tag are counted
    Ref<UiText> label;         // shows the count (optional)
    std::string format = "{}"; // label text; "{}" becomes the count
    EventList onNoneLeft;      // raised once, when none is left after at least one was counted

    // Run-time state (not scene data).
    int count = -1; // objects counted in the last frame; -1 before the first count
    bool noneLeft = false;

    // First frame: a missing tag is reported once.
    void onStart() override;
    // Every frame: the count, and onNoneLeft when it falls to zero.
    void onUpdate() override;
};

} // namespace sb
