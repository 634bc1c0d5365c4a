// The top of an interface tree. Its objects are laid out in canvas units: a
// layout made for `referenceResolution` (a 1080 x 1920 portrait phone) is
// scaled to the real screen by the width ratio by default, so a taller or
// shorter phone keeps the layout's width and gains or loses height, which the
// elements take up through their anchors. `matchWidthOrHeight` moves the scale
// towards the height ratio instead (blended in log space, so 0.5 halves the
// difference in both directions).
//
// Only the outermost Canvas of a tree counts: one placed below another canvas's
// objects is an ordinary element there. Canvases draw in ascending
// `sortOrder`, equal orders in scene order; a later canvas draws over and takes
// presses before an earlier one. A disabled Canvas draws nothing and takes no
// press.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class Canvas : public Behaviour {
public:
    Vec2 referenceResolution{1080, 1920}; // canvas units of the layout's screen
    float matchWidthOrHeight = 0;         // 0: scale by width, 1: by height, between: blended
    int sortOrder = 0;                    // higher draws later, on top

    // Checks the scene values; bad ones are logged and replaced by usable ones.
    void onCreate() override;

    // Screen pixels per canvas unit for a screen of `screen` pixels.
    float scaleFactor(Vec2 screen) const;

    Tracked trackedKind() const override { return Tracked::Canvas; }
};

} // namespace sb
