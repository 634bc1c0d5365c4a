// One frame of the interface for the renderer, in the renderer's own item
// types: interface items in draw order (screen pixels, origin bottom-left,
// y up), then the immediate-mode labels drawn over everything. Texts live in
// the list's own pool. Lists keep their capacity across clear(), so a steady
// frame refills them without allocating.
#pragma once

#include "engine/draw/RenderFrame.h"

#include <string>
#include <string_view>
#include <vector>

namespace sb {

class SceneObject;

class UiDrawList {
public:
    std::vector<UiDraw> items;               // canvases and their elements, first drawn first
    std::vector<const SceneObject*> sources; // the object each item was drawn for; valid this frame only
    std::vector<GuiLabel> labels;            // drawn after every item, in the order asked for
    std::string textPool;                    // UTF-8 of every TextSpan above

    void clear();
    TextSpan storeText(std::string_view utf8);
    std::string_view text(TextSpan span) const;

    // The first item of `kind` drawn for `object` this frame, or nullptr.
    const UiDraw* find(const SceneObject& object, UiKind kind) const;
    // Appends the items to frame.ui and the labels to frame.guiLabels, with
    // their texts copied into the frame's pool.
    void appendTo(RenderFrame& frame) const;
};

} // namespace sb
