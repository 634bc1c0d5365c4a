// Turns the object smoothly towards a target, after every per-frame call: each
// frame it covers the fraction m_Speed × frame time (at most all) of the way
// from its rotation to the one looking at the target with world up. Without a
// target, or with the target where the object stands, it keeps its rotation.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class LookAtScript : public Behaviour {
public:
    Ref<SceneTransform> m_Target; // what to aim at; none: the object holds still
    float m_Speed = 10;           // turning rate factor, per second

    // Late per-frame call: one blending step towards the target.
    void onLateUpdate() override;
};

} // namespace sb
