/*
 * Turns a pointer held on the element into a direction. While the press is held, follow()
 * recomputes value_ and the knob's offset from the pointer's place alone, so nothing accumulates
 * between calls. The end of a press and disabling both go through release(), which returns flag,
 * value and knob to rest.
 */
#include "engine/ui/ScreenJoystick.h"

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiRect.h"

namespace sb {

SB_REGISTER(ScreenJoystick, UiPressTarget) {
    t.field("handle", &ScreenJoystick::handle, "the knob; moved to show the values")
        .field("handleRange", &ScreenJoystick::handleRange, "how far the knob travels, in radii")
        .field("deadZone", &ScreenJoystick::deadZone, "offsets shorter than this (in radii, 0..1) read as 0")
        .field("axes", &ScreenJoystick::axes, "an axis left out always reads 0");
}

void ScreenJoystick::onCreate() {
    if (!(deadZone >= 0 && deadZone < 1)) {
        fieldError("deadZone", "must lie in 0..1 (below 1); clamped");
        deadZone = isFinite(deadZone) ? clampf(deadZone, 0, 0.99f) : 0;
    }
    if (!(handleRange >= 0)) {
        fieldError("handleRange", "must not be negative; using 1");
        handleRange = 1;
    }
}

void ScreenJoystick::onDisable() { release(); }

void ScreenJoystick::pressBegan(Vec2 screenPoint) {
    held_ = true;
    // What the stick steers reads the finger too (a turn by the stick's drag).
    input().sharePointerWithWorld();
    follow(screenPoint);
}

void ScreenJoystick::pressHeld(Vec2 screenPoint) {
    // Once onDisable() has dropped the hold, further reports of the same press are ignored until a
    // new pressBegan().
    if (held_) follow(screenPoint);
}

void ScreenJoystick::pressEnded(Vec2, bool) { release(); }

void ScreenJoystick::follow(Vec2 screenPoint) {
    const Scene* s = object().scene();
    UiPlacement area;
    // Without a scene, engine or placement the last value stays.
    if (!s || !s->hasEngine() || !placementOf(object(), s->engine().screenSize(), area)) return;
    // In the area's own frame, so a scaled or turned joystick still reads along its axes.
    Vec2 radius = area.size() * 0.5f;
    Vec2 offset = area.toLocal(screenPoint) - (area.rectMin + area.rectMax) * 0.5f;
    Vec2 v{radius.x > 0 ? offset.x / radius.x : 0, radius.y > 0 ? offset.y / radius.y : 0};
    // Dropped before the length is taken: a Horizontal stick at (0.6, 0.8) has length 0.6, not 1,
    // so the dead zone measures only the axis in use.
    if (axes == JoystickAxes::Horizontal) v.y = 0;
    if (axes == JoystickAxes::Vertical) v.x = 0;
    float length = v.length();
    // Beyond the radius only the direction is kept: (3, 4) becomes (0.6, 0.8).
    if (length > 1) v = v / length;
    if (length < deadZone) v = {};
    value_ = v;
    if (UiRect* knob = handle.get()) knob->offset = {v.x * radius.x * handleRange, v.y * radius.y * handleRange};
}

void ScreenJoystick::release() {
    held_ = false;
    value_ = {};
    if (UiRect* knob = handle.get()) knob->offset = {};
}

} // namespace sb
