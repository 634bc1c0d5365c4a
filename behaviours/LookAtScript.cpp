/*
 * Blends the object's rotation towards its target by a step that grows with the frame time.
 */
#include "behaviours/LookAtScript.h"

#include "engine/core/Time.h"

#include <algorithm>

namespace sb {

SB_REGISTER(LookAtScript, Behaviour) {
    t.field("m_Target", &LookAtScript::m_Target, "what to aim at; none: the object holds still")
        .field("m_Speed", &LookAtScript::m_Speed, "turning rate factor, per second");
}

void LookAtScript::onLateUpdate() {
    const SceneTransform* target = m_Target.get();
    if (!target) return;
    SceneTransform& own = transform();
    const Vec3 towards = target->position() - own.position();
    // Closer than 0.00001 units there is no usable direction to look in.
    if (towards.sqrLength() < 1e-10f || !towards.isFinite()) return;
    const Quat wanted = Quat::lookRotation(towards, Vec3::up());
    // Speed 10 and a 0.02 second frame cover 0.2 of the remaining turn; the cap at 1 prevents
    // overshoot on long frames.
    own.setRotation(Quat::slerp(own.rotation(), wanted, std::min(1.0f, m_Speed * time().deltaTime)));
}

} // namespace sb
