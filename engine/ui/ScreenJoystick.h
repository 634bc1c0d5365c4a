// An on-screen joystick: a background image whose element is the joystick's
// area, and a handle image (a child of the background, anchored at its centre)
// that follows the pointer. From a press inside the area until its release,
// the values are the pointer's offset from the area's centre divided by the
// area's half-size (the radius), limited to length 1; an offset shorter than
// `deadZone` reads as 0. Both values are 0 while no press is held.
#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/UiPressTarget.h"

#include <array>

namespace sb {

class UiRect;

enum class JoystickAxes { Both, Horizontal, Vertical };
inline constexpr std::array<const char*, 3> kJoystickAxesNames{"Both", "Horizontal", "Vertical"};
inline const std::array<const char*, 3>& enumNames(JoystickAxes) { return kJoystickAxesNames; }

class ScreenJoystick : public UiPressTarget {
public:
    Ref<UiRect> handle;                     // the knob; moved to show the values
    float handleRange = 1;                  // how far the knob travels, in radii
    float deadZone = 0;                     // offsets shorter than this (in radii, 0..1) read as 0
    JoystickAxes axes = JoystickAxes::Both; // an axis left out always reads 0

    // Checks the scene values; bad ones are logged and clamped.
    void onCreate() override;
    // Hidden or switched off while held: back to rest.
    void onDisable() override;

    void pressBegan(Vec2 screenPoint) override;
    void pressHeld(Vec2 screenPoint) override;
    void pressEnded(Vec2 screenPoint, bool releasedOver) override;

    // -1..1, right positive; 0 at rest.
    float horizontal() const { return value_.x; }
    // -1..1, up positive; 0 at rest.
    float vertical() const { return value_.y; }
    Vec2 direction() const { return value_; }
    bool isHeld() const { return held_; }

private:
    void follow(Vec2 screenPoint);
    void release();

    Vec2 value_;
    bool held_ = false;
};

} // namespace sb
