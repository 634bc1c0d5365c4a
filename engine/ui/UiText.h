// A text in its element's rect: one style for the whole string, aligned to one
// of nine places in the rect, optionally wrapped at spaces to the rect's width.
// The font size is in canvas units, so it follows the canvas scale and the
// element's scale (a scale pulse grows the letters). Texts take no presses
// unless `receivesPointer` is set, so a label never hides the world or the
// button beneath it.
#pragma once

#include "engine/core/Behaviour.h"

#include <array>
#include <string>

namespace sb {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

inline constexpr std::array<const char*, 9> kTextAnchorNames{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                             "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                             "LowerLeft",  "LowerCenter",  "LowerRight"};
inline const std::array<const char*, 9>& enumNames(TextAnchor) { return kTextAnchorNames; }

class UiText : public Behaviour {
public:
    std::string text;    // UTF-8
    float fontSize = 36; // em size, canvas units
    ColorRgba color{1, 1, 1, 1};
    bool bold = false;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;                   // break lines at spaces to fit the width
    float lineSpacing = 1;              // times the font's line height
    bool receivesPointer = false;       // takes pointer presses
    ColorRgba outlineColor{0, 0, 0, 0}; // drawn around the glyphs; keeps a text readable over any picture
    float outline = 0;                  // outline width, canvas units; 0 draws none

    // Checks the scene values (sizes must not be negative); bad ones are logged.
    void onCreate() override;
    DrawRole drawRole() const override { return DrawRole::UiText; }
};

} // namespace sb
