// Keeps the race's world labels readable. Every frame, after the camera has
// moved, the labels it keeps apart (the rivals' name tags and the player's
// marker) are laid out nearest to the camera first: one whose box on the screen
// would cover a label already placed is lifted just above it, or left out for
// the frame when that takes more than `maxLift`. While one of `panels` is shown
// every world text of the scene is hidden, so that no label shows through the
// panel's dimmed backdrop under its texts; they come back when the panels go.
#pragma once

#include "engine/core/Behaviour.h"

#include <string>
#include <vector>

namespace sb {

class WorldTextRef;

class Pavu_WorldLabels : public Behaviour {
public:
    // Scene data, in registration order.
    std::vector<Ref<WorldTextRef>> labels; // kept apart from each other on the screen
    std::vector<Ref<SceneObject>> panels;  // while any is shown, every world text is hidden
    float gap = 6;                         // pixels kept between two labels
    float maxLift = 1.5f;                  // world units a label may rise above its place

private:
    struct Slot {
        Vec3 base;            // the label's own offset
        std::string measured; // the text its size was measured for
        Vec2 size;            // ink size of that text at an em of 1 world unit
        bool spaced = false;  // hidden or lifted by the layout this frame
    };
    struct Box {
        float x0, y0, x1, y1;
    };
    std::vector<Slot> slots_;                   // one per label
    std::vector<int> order_;                    // labels by distance from the camera
    std::vector<float> depth_;                  // per label, this frame
    std::vector<Box> placed_;                   // boxes of the labels laid out so far
    std::vector<Ref<WorldTextRef>> underPanel_; // hidden while a panel is shown
    bool covered_ = false;

public:
    // First frame: remembers each label's own offset.
    void onStart() override;
    // After the camera has moved: hides the world texts under a shown panel, or
    // lays the labels out so that none covers another.
    void onLateUpdate() override;

private:
    void cover(bool on);
    void layOut();
    Vec2 inkSize(Slot& slot, const WorldTextRef& label);
};

} // namespace sb
