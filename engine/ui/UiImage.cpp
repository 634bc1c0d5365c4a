/*
 * Registers the image component's scene fields and turns its sprite path into a texture id for the
 * draw list. onCreate clamps the fill amount and resolves the path, so bad scene values are logged
 * at creation. After that textureId answers from a cache keyed by the path string, which keeps
 * UiSystem's call for each drawn image cheap.
 */
#include "engine/ui/UiImage.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/draw/TextureRegistry.h"

#include <filesystem>

namespace sb {

SB_REGISTER(UiImage, Behaviour) {
    t.field("color", &UiImage::color, "tint, times the sprite's pixels")
        .field("sprite", &UiImage::sprite, "PNG path inside the data folder; \"\" for a plain rect")
        .field("fillAmount", &UiImage::fillAmount, "0..1 of the image shown")
        .field("fillMethod", &UiImage::fillMethod, "how fillAmount uncovers the image")
        .field("fillOrigin", &UiImage::fillOrigin, "the side the fill starts from")
        .field("fillClockwise", &UiImage::fillClockwise, "radial fills only")
        .field("receivesPointer", &UiImage::receivesPointer, "takes pointer presses");
}

void UiImage::onCreate() {
    // Written as a negated range test so that NaN fails it too. 1.5 becomes 1 and -0.2 becomes 0,
    // while NaN and the infinities show the whole image.
    if (!(fillAmount >= 0 && fillAmount <= 1)) {
        fieldError("fillAmount", "must lie in 0..1; clamped");
        fillAmount = isFinite(fillAmount) ? clamp01(fillAmount) : 1;
    }
    textureId(); // reports a bad sprite path now rather than at first draw
}

uint32_t UiImage::textureId() {
    if (resolved_ && sprite == resolvedSprite_) return texture_;
    // Marked as resolved before the checks, so a failed lookup is cached as well: a bad path is
    // logged once and not every frame, and a file that appears later is not found until the path
    // changes.
    resolved_ = true;
    resolvedSprite_ = sprite;
    texture_ = kNoTexture;
    if (sprite.empty()) return texture_;
    const Scene* s = object().scene();
    if (!s || !s->hasEngine()) return texture_;
    std::string full = s->engine().dataPath(sprite);
    if (full.empty()) {
        fieldError("sprite", "\"" + sprite + "\" is outside the data folder; drawn without a picture");
        return texture_;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(full, ec)) {
        fieldError("sprite", "no image file \"" + sprite + "\" in the data folder; drawn without a picture");
        return texture_;
    }
    texture_ = TextureRegistry::fromFile(full);
    return texture_;
}

} // namespace sb
