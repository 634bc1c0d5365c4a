/*
 * Registers the layout fields, traces when an element is shown or hidden, and answers queries
 * about its place on the screen. Geometry is computed from the tree on each call, so it follows
 * the current fields and ancestors. The one thing remembered is shown_, which lets
 * reportVisibility emit only on a change.
 */
#include "engine/ui/UiRect.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Trace.h"

namespace sb {

SB_REGISTER(UiRect, Behaviour) {
    t.field("anchorLowerLeft", &UiRect::anchorLowerLeft, "lower-left anchor, fraction of the parent rect")
        .field("anchorUpperRight", &UiRect::anchorUpperRight, "upper-right anchor, fraction of the parent rect")
        .field("pivot", &UiRect::pivot, "fraction of this rect; scale and rotation turn about it")
        .field("offset", &UiRect::offset, "pivot offset from the anchors' reference point, canvas units")
        .field("size", &UiRect::size, "added to the anchored stretch, canvas units");
}

// Starting from hidden makes the first onEnable report true for a visible element and nothing for
// a hidden one.
void UiRect::onCreate() { shown_ = false; }
void UiRect::onEnable() { reportVisibility(); }
void UiRect::onDisable() { reportVisibility(); }

void UiRect::reportVisibility() {
    // An unloading scene disables everything with the objects still active:
    // nothing changes on screen that a trace reader should hear about.
    const SceneObject& o = object();
    bool now = o.isVisible() && !o.isBeingDestroyed();
    if (now == shown_) return;
    // Kept up to date with tracing off too, so tracing switched on later still reports only real
    // changes.
    shown_ = now;
    if (Trace::enabled()) Trace::emit("visible", {{"object", o.path()}, {"value", now}});
}

Vec2 UiRect::screen() const {
    const Scene* s = object().scene();
    return s && s->hasEngine() ? s->engine().screenSize() : Vec2{1080, 1920};
}

bool UiRect::placement(UiPlacement& out) const { return placementOf(object(), screen(), out); }

Vec3 UiRect::position() const {
    UiPlacement p;
    if (!placement(p)) return {};
    return {p.origin.x, p.origin.y, 0};
}

void UiRect::setPosition(Vec3 screenPoint) {
    const SceneTransform* parent = object().transform().parent();
    UiPlacement frame;
    if (!parent || !placementOf(parent->object(), screen(), frame)) {
        Log::warning("interface element \"" + object().path() + "\" is under no canvas: position left as it is");
        return;
    }
    // childPlacement adds the offset to the reference point, so this solves for it: a target at
    // (600, 900) in the parent's units and a reference of (540, 960) give (60, -60).
    offset = frame.toLocal({screenPoint.x, screenPoint.y}) - anchorReference(frame, *this);
}

Vec2 UiRect::rectSize() const {
    UiPlacement p;
    // Without a canvas there is no parent rect to stretch over, so the bare `size` field is the
    // answer.
    if (!placement(p)) return size;
    return p.size();
}

} // namespace sb
