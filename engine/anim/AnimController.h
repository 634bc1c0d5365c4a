// Animation state machine on an object: bool and trigger parameters, layers of
// named states each playing a clip (AnimClip.h), transitions on parameters and at
// exit times (AnimStateMachine.h), clips that move the transforms of the object's
// tree, write material values (MaterialOverrides.h) and call operations at clip
// times. It advances in game time (or real time with `unscaledTime`) in its
// per-frame call; while disabled nothing advances, and parameters, play() and
// queries still work.
//
// Scene data: {"type": "AnimController", "fields": {
//    "library": {"asset": "anims/Swimmer.json"},   (optional shared definition)
//    "parameters": [...], "layers": [...], "clips": [...], "speed": 1}}
// The controller's own parameters, layers and clips come after the library's and
// replace those with the same name. Names are resolved when the controller is first
// used (its first frame, or the first call from another behaviour, whichever comes
// first); a definition changed in code after that takes effect on rebuild().
//
// Layers are applied in order: a value animated on a later layer overrides the same
// value of an earlier one. Transitions switch at once (no cross-fade). A value that
// the current states do not animate keeps whatever it was last given.
#pragma once

#include "engine/anim/AnimClip.h"
#include "engine/anim/AnimLibrary.h"
#include "engine/anim/AnimStateMachine.h"
#include "engine/anim/MaterialOverrides.h"
#include "engine/core/Behaviour.h"

#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

namespace sb {

class AnimController : public Behaviour {
public:
    Ref<AnimLibrary> library;              // shared definition in data/anims/; optional
    std::vector<AnimParameter> parameters; // after the library's; same name replaces
    std::vector<AnimLayer> layers;         // after the library's; same name replaces
    std::vector<AnimClip> clips;           // replace the library's clips of the same name
    float speed = 1;                       // multiplies every state's rate; negative counts as 0
    bool unscaledTime = false;             // advance in real time, ignoring the time scale

    AnimController();
    ~AnimController() override;
    DrawRole drawRole() const override { return DrawRole::Animator; }

    // Per-frame call: advances every layer by the frame time × speed, calls the
    // events passed, takes at most one transition per layer, then writes the pose.
    void onUpdate() override;
    // Late per-frame call: writes the pose again if play() changed a state after
    // this controller's per-frame call, so a state played in any per-frame call
    // shows in the same frame.
    void onLateUpdate() override;

    // --- parameters ------------------------------------------------------------------
    // Unknown names log one warning per name and are otherwise ignored.
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    // A set trigger stays set until a transition that tests it fires, or until reset.
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool isTriggerSet(std::string_view name) const;

    // --- states ----------------------------------------------------------------------
    // Passing this as the time keeps the current time when `state` already plays.
    static constexpr float kKeepTime = -INFINITY;
    // Switches `layer` (-1: the first layer that has `state`) to `state` at once,
    // starting at `normalisedTime` (0 = start, 1 = end of its clip; negative counts
    // as 0). With kKeepTime the state starts from 0 unless it already plays. The new
    // state is current as soon as this returns; its pose is written in this frame's
    // per-frame or late per-frame call. Events at the start time fire on the next
    // advance. Unknown states or layers log one warning per name.
    void play(std::string_view state, int layer = -1, float normalisedTime = kKeepTime);
    // Whether `state` is current on `layer` (-1: on any layer).
    bool isInState(std::string_view state, int layer = -1) const;
    // Name of the current state of `layer`; "" for a layer that does not exist.
    std::string_view currentState(int layer = 0) const;
    // Time in the current state of `layer` over its length: 0.5 halfway through the
    // first pass, 2.25 a quarter into the third loop. A state without a clip, or
    // whose clip has no length, lasts one second.
    float normalisedTime(int layer = 0) const;
    int layerCount() const;
    // Index of the layer called `name`, or -1.
    int findLayer(std::string_view name) const;
    bool hasState(std::string_view state, int layer = -1) const;

    // The material values the clips last wrote (see MaterialOverrides.h).
    const MaterialOverrides& materialOverrides() const;

    // Writes the pose of the current states at their current times now, without
    // advancing (a component that takes the tree over reads a state's pose this way).
    void applyPose();

    // Re-reads the definition (after fields were changed in code): parameters take
    // their defaults and every layer restarts in its default state.
    void rebuild();

    // Operations for event bindings and animation events in scene data.
    void Play(std::string state) { play(state); }
    void SetTrigger(std::string name) { setTrigger(name); }
    void ResetTrigger(std::string name) { resetTrigger(name); }

private:
    struct Runtime;
    Runtime& rt() const;
    void build() const;
    void advanceLayer(int layer, float dt);
    void fireEvents(int layer, int clip, double from, double to, bool inclusive);
    bool takeTransition(int layer, double prevNormalised, double curNormalised);
    void enter(int layer, int state, float normalisedTime) const;
    void writePose();
    void warnOnce(std::string_view what, std::string_view name) const;

    mutable std::unique_ptr<Runtime> rt_;
    bool updating_ = false;
    bool rebuildPending_ = false;
};

} // namespace sb
