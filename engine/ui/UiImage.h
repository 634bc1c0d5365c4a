// A picture or a plain coloured rectangle filling its element's rect, drawn in
// tree order (parents under children, earlier siblings under later ones). The
// fill amount shows part of it: a horizontal or vertical strip growing from the
// origin edge, or a radial sweep starting at the origin side (clockwise unless
// `fillClockwise` is off). A raycast target takes presses (and so hides what
// lies under it from them); disabling the component hides it from drawing and
// from presses.
#pragma once

#include "engine/core/Behaviour.h"

#include <array>
#include <cstdint>
#include <string>

namespace sb {

enum class UiFillMethod { Horizontal, Vertical, Radial };
// Left/Right for horizontal fills, Bottom/Top for vertical ones, the side the
// sweep starts from for radial ones.
enum class UiFillOrigin { Bottom, Right, Top, Left };

inline constexpr std::array<const char*, 3> kUiFillMethodNames{"Horizontal", "Vertical", "Radial"};
inline constexpr std::array<const char*, 4> kUiFillOriginNames{"Bottom", "Right", "Top", "Left"};
inline const std::array<const char*, 3>& enumNames(UiFillMethod) { return kUiFillMethodNames; }
inline const std::array<const char*, 4>& enumNames(UiFillOrigin) { return kUiFillOriginNames; }

class UiImage : public Behaviour {
public:
    ColorRgba color{1, 1, 1, 1}; // tint, times the sprite's pixels
    std::string sprite;          // PNG path inside the data folder; "" for a plain rect
    float fillAmount = 1;        // 0..1 of the image shown
    UiFillMethod fillMethod = UiFillMethod::Horizontal;
    UiFillOrigin fillOrigin = UiFillOrigin::Left;
    bool fillClockwise = true;   // radial fills only
    bool receivesPointer = true; // takes pointer presses

    // Checks the scene values (fill amount range, sprite path); bad ones are logged.
    void onCreate() override;
    DrawRole drawRole() const override { return DrawRole::UiImage; }

    // The texture of `sprite` for the draw list; looked up again only when the
    // path changes. 0 for no sprite.
    uint32_t textureId();

private:
    std::string resolvedSprite_;
    uint32_t texture_ = 0;
    bool resolved_ = false;
};

} // namespace sb
