// The interface as drawn, for QA and layout tests: every element of the latest
// draw list with its kind, its rect and its place in the draw order. Pixels
// from the screen's top-left corner, y down, as in a screenshot. A text's rect
// is the ink box of its laid-out glyphs, so a short word in a wide rect claims
// only what it covers; an element that leaves nothing on the screen (an empty
// text, an image that is nearly clear, an empty fill) is left out.
#pragma once

#include "engine/core/Math.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace sb {

class UiSystem;

struct UiDumpElement {
    std::string path;  // the scene object's path
    std::string kind;  // "text", "image" or "button" (an image of an object with a button)
    Vec2 lower, upper; // top-left and bottom-right corners, pixels, y down
    std::string text;  // texts only
    int layer = 0;     // draw order: higher is drawn later, over lower ones
};

struct UiDump {
    long long frame = 0;
    Vec2 screen;               // pixels
    Vec2 safeLower, safeUpper; // the safe area's corners, pixels, y down
    std::vector<UiDumpElement> elements;

    // {"frame", "screen": [w, h], "safeArea": [x0, y0, x1, y1], "elements": [{"path",
    // "kind", "rect": [x0, y0, x1, y1], "text", "layer"}]}.
    nlohmann::json toJson() const;
    // The reverse; false (and a reason in `error`) for a text that is not one.
    static bool fromJson(const nlohmann::json& j, UiDump& out, std::string& error);
};

// The elements of the latest draw of `ui` (its draw list must be wanted).
UiDump takeUiDump(UiSystem& ui, long long frame);

// Writes takeUiDump as JSON; false (with an error line in the log) when the file cannot be written.
bool writeUiDump(UiSystem& ui, long long frame, const std::string& path);

} // namespace sb
