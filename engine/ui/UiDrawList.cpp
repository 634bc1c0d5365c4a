/*
 * Collects a frame's interface items, labels and texts, then appends them to a render frame. Texts
 * lie back to back in one pool and are referred to by offset and length. A span therefore only has
 * meaning with its own pool, and appendTo must shift the copies it makes.
 */
#include "engine/ui/UiDrawList.h"

namespace sb {

void UiDrawList::clear() {
    items.clear();
    sources.clear();
    labels.clear();
    textPool.clear();
}

TextSpan UiDrawList::storeText(std::string_view utf8) {
    TextSpan span{uint32_t(textPool.size()), uint32_t(utf8.size())};
    textPool.append(utf8);
    return span;
}

std::string_view UiDrawList::text(TextSpan span) const {
    // substr throws for an offset past the end, while a length that is too long is simply cut.
    if (span.offset > textPool.size()) return {};
    return std::string_view(textPool).substr(span.offset, span.length);
}

const UiDraw* UiDrawList::find(const SceneObject& object, UiKind kind) const {
    for (size_t i = 0; i < items.size() && i < sources.size(); ++i)
        if (sources[i] == &object && items[i].kind == kind) return &items[i];
    return nullptr;
}

void UiDrawList::appendTo(RenderFrame& frame) const {
    // Spans move by the frame pool's size at the start; the texts are copied in one go.
    const uint32_t base = uint32_t(frame.textPool.size());
    frame.textPool.append(textPool);
    for (const UiDraw& item : items) {
        UiDraw& d = frame.ui.emplace_back(item);
        // With 10 bytes already in the frame's pool, a span at offset 4 moves to 14.
        if (d.kind == UiKind::Text) d.text.offset += base;
    }
    for (const GuiLabel& label : labels) {
        GuiLabel& l = frame.guiLabels.emplace_back(label);
        l.text.offset += base;
    }
}

} // namespace sb
