// The hair level's two stages, on the head object. In the wig stage a drag sets
// the wig's length: the farther the pointer is from where it went down (half the
// screen height or more is full length), the longer the hair, shown by holding
// the "Hair_Test_Length" animation at the matching point. StartDipping (Space,
// or the level's touch control) lifts the hair to its dipping height, lets its
// strands swing as cloth and hands the head to its DragMouseToMove, so the hair
// can be dipped. There is no way back. It reports no win or loss. While the
// length changes it raises onGrow at every `growStep` of length passed, so the
// level can tick a sound and a haptic under the finger.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"

#include <vector>

namespace sb {

class AnimController;
class DragMouseToMove;

class Quil_HairController : public Behaviour {
public:
    // Scene data, in registration order.
    Ref<SceneObject> hairHolder;        // holds the hair; lifted when dipping starts
    std::vector<Ref<SceneObject>> hair; // the strands, each with a ClothSim switched on by dipping
    float growStep = 0.1f;              // length (0..1) between two onGrow calls; 0: never
    EventList onGrow;                   // the length passed another growStep, either way (sound, haptic)

    // Run-time state (not scene data).
    Ref<AnimController> anim;        // first controller on the object or below, taken on the first frame
    Ref<DragMouseToMove> dragScript; // the drag on this object, taken on the first frame; enabled by dipping
    float dragAmount = 0;            // not read
    bool wigStage = true;            // the length follows the drag
    bool dipStage = false;           // dipping has started
    Vec3 startMousePos;              // pointer screen position where the current drag began
    Vec3 currentMousePos;            // pointer screen position in the drag's last frame
    float offsetMousePos = 0;        // hair length 0..1; kept after the release

    // First frame: takes the drag and the animation controller.
    void onStart() override;
    // Every frame of the wig stage: the drag sets the length, Space starts dipping,
    // the animation is held at the length.
    void onUpdate() override;

    // Ends the wig stage and starts the dip stage (once; later calls do nothing more).
    void StartDipping();

private:
    int growSteps_ = 0; // whole growSteps in the length when onGrow was last raised
};

} // namespace sb
