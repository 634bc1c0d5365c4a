/*
 * Routes pointer presses to interface elements, fills the draw list and measures text. Hit tests
 * and drawing both gather the canvases with collectCanvases and walk each tree with the same
 * placements, so the element drawn last under a point is the one hit. A press lives across frames
 * in pressed_, from beginPress through holdPress to endPress. Labels queue in pending_ and
 * pendingText_ until the next draw, which empties both. canvases_ is scratch space, rebuilt by
 * each collection.
 */
#include "engine/ui/UiSystem.h"

#include "engine/core/Log.h"
#include "engine/draw/FontFace.h"
#include "engine/draw/TextLayout.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiPressTarget.h"
#include "engine/ui/UiText.h"

#include <cmath>

namespace sb {

namespace {

// Pre-order over the visible objects below a canvas: every object after its
// parent and earlier siblings, so the last one found under a point is on top.
template <class F>
void walkTree(SceneObject& o, const UiPlacement& p, F& visit) {
    visit(o, p);
    const auto& children = o.transform().children();
    for (size_t i = 0; i < children.size(); ++i) {
        SceneObject& c = children[i]->object();
        // Skipping an inactive object drops its whole subtree, so testing the object's own flag is
        // enough: its ancestors below the canvas passed the same test on the way down.
        if (!c.isActiveSelf()) continue;
        walkTree(c, childPlacement(p, c), visit);
    }
}

// Only enabled components with receivesPointer set count. Colour and fill amount play no part, so
// a fully transparent image still takes presses over its whole rect.
bool takesPresses(const SceneObject& o) {
    for (const auto& b : o.behaviours()) {
        if (!b->enabled()) continue;
        if (auto* img = dynamic_cast<const UiImage*>(b.get()); img && img->receivesPointer) return true;
        if (auto* txt = dynamic_cast<const UiText*>(b.get()); txt && txt->receivesPointer) return true;
    }
    return false;
}

bool hasPressTarget(const SceneObject& o) {
    for (const auto& b : o.behaviours())
        if (b->enabled() && dynamic_cast<const UiPressTarget*>(b.get())) return true;
    return false;
}

// The unrotated rect about the pivot; the renderer turns it about `pivot`.
ScreenRect drawRect(const UiPlacement& p, Vec2& pivotOut) {
    Vec2 size = p.screenSize();
    // The rect's size is unsigned, so a negative scale has to mirror the pivot fraction to cover
    // the same pixels. With scale -1, pivot 0.25 and width 100, the local span -25..75 lands on
    // -75..25 about the origin, which is a pivot of 0.75.
    pivotOut = {p.scale.x >= 0 ? p.pivot.x : 1 - p.pivot.x, p.scale.y >= 0 ? p.pivot.y : 1 - p.pivot.y};
    return {p.origin.x - pivotOut.x * size.x, p.origin.y - pivotOut.y * size.y, size.x, size.y};
}

FillMethod toDraw(UiFillMethod m) {
    switch (m) {
    case UiFillMethod::Vertical:
        return FillMethod::Vertical;
    case UiFillMethod::Radial:
        return FillMethod::Radial;
    case UiFillMethod::Horizontal:
        break;
    }
    return FillMethod::Horizontal;
}

FillOrigin toDraw(UiFillOrigin o) {
    switch (o) {
    case UiFillOrigin::Bottom:
        return FillOrigin::Bottom;
    case UiFillOrigin::Right:
        return FillOrigin::Right;
    case UiFillOrigin::Top:
        return FillOrigin::Top;
    case UiFillOrigin::Left:
        break;
    }
    return FillOrigin::Left;
}

void alignmentOf(TextAnchor a, TextAlignH& h, TextAlignV& v) {
    int i = int(a);
    // Anchors count row by row from the top left: 5 gives column 5 % 3 = 2 (right) and row 5 / 3 =
    // 1 (middle). A value outside 0..8 falls back to 4, the centre.
    if (i < 0 || i > 8) i = 4;
    static constexpr TextAlignH kH[3] = {TextAlignH::Left, TextAlignH::Center, TextAlignH::Right};
    static constexpr TextAlignV kV[3] = {TextAlignV::Top, TextAlignV::Middle, TextAlignV::Bottom};
    h = kH[i % 3];
    v = kV[i / 3];
}

void addItems(UiDrawList& list, SceneObject& o, const UiPlacement& p) {
    for (const auto& b : o.behaviours()) {
        if (!b->enabled()) continue;
        if (b->drawRole() == DrawRole::UiImage) {
            auto* img = static_cast<UiImage*>(b.get());
            UiDraw& d = list.items.emplace_back();
            // `sources` runs parallel to `items`: each item pushes its object here, so one index
            // serves both. Adding to one without the other would pair later items with the wrong
            // objects.
            list.sources.push_back(&o);
            d.kind = UiKind::Image;
            d.rect = drawRect(p, d.pivot);
            d.rotation = p.rotation;
            d.color = img->color;
            d.texture = img->textureId();
            // Checked again because code can change fillAmount after onCreate; here a value that
            // is not finite counts as 0.
            d.fill = isFinite(img->fillAmount) ? clamp01(img->fillAmount) : 0;
            d.fillMethod = toDraw(img->fillMethod);
            d.fillOrigin = toDraw(img->fillOrigin);
            d.fillClockwise = img->fillClockwise;
        } else if (b->drawRole() == DrawRole::UiText) {
            auto* txt = static_cast<UiText*>(b.get());
            UiDraw& d = list.items.emplace_back();
            list.sources.push_back(&o);
            d.kind = UiKind::Text;
            d.rect = drawRect(p, d.pivot);
            d.rotation = p.rotation;
            d.color = txt->color;
            d.text = list.storeText(txt->text);
            // Glyph size and outline follow the vertical scale alone, unsigned: size 40 under a
            // scale of (3, -2) is drawn at 80. Horizontal scale widens the text's box, not its
            // letters.
            d.fontSize = std::max(0.0f, txt->fontSize) * std::fabs(p.scale.y);
            alignmentOf(txt->alignment, d.alignH, d.alignV);
            d.wrap = txt->wrap;
            d.bold = txt->bold;
            d.lineSpacing = txt->lineSpacing;
            d.outlineColor = txt->outlineColor;
            d.outline = isFinite(txt->outline) ? std::max(0.0f, txt->outline) * std::fabs(p.scale.y) : 0;
        }
    }
}

} // namespace

UiSystem::UiSystem(Engine& engine) : engine_(engine), list_(std::make_unique<UiDrawList>()) {}
UiSystem::~UiSystem() = default;

// Rebuilds canvases_ from bottom to top: the first enabled canvas of each outermost canvas object,
// by sortOrder, with ties left in the order they were gathered. Nested canvases are left out
// because the walk from the outer one reaches their objects; listing them would draw those twice.
void UiSystem::collectCanvases(const Scene& scene) const {
    canvases_.clear();
    if (!scene.running()) {
        scene.forEachObject(
            [&](SceneObject& o) {
                for (const auto& b : o.behaviours()) {
                    auto* c = dynamic_cast<Canvas*>(b.get());
                    if (!c || !c->enabled()) continue;
                    if (topCanvasOf(o) == c) canvases_.push_back(c);
                    // Stops at the first enabled canvas whether or not it was taken, so an object
                    // is entered at most once.
                    break;
                }
            },
            false);
    } else {
        // The scene keeps its created canvases: no walk. Each object counts its first
        // enabled canvas, and only a top one; then scene order, by insertion.
        for (Behaviour* b : scene.tracked(Tracked::Canvas)) {
            auto* c = static_cast<Canvas*>(b);
            SceneObject& o = c->object();
            if (!c->enabled() || !o.isVisible() || topCanvasOf(o) != c) continue;
            bool first = true;
            for (const auto& other : o.behaviours()) {
                if (other.get() == c) break;
                if (auto* oc = dynamic_cast<Canvas*>(other.get()); oc && oc->enabled()) first = false;
            }
            if (!first) continue;
            canvases_.push_back(c);
            size_t j = canvases_.size() - 1;
            // The push above only makes room; canvases of later objects shift up until `c` stands
            // in scene order, which the sort below then keeps among equal sortOrders.
            for (; j > 0 && scene.comesBefore(o, canvases_[j - 1]->object()); --j) canvases_[j] = canvases_[j - 1];
            canvases_[j] = c;
        }
    }
    // Insertion sort: stable, allocation-free, and there are only a few canvases.
    for (size_t i = 1; i < canvases_.size(); ++i) {
        Canvas* c = canvases_[i];
        size_t j = i;
        for (; j > 0 && canvases_[j - 1]->sortOrder > c->sortOrder; --j) canvases_[j] = canvases_[j - 1];
        canvases_[j] = c;
    }
}

UiSystem::Hit UiSystem::hitTest(Vec2 point) const {
    Hit hit;
    const Scene* scene = engine_.activeScene();
    if (!scene) return hit;
    collectCanvases(*scene);
    const Vec2 screen = engine_.screenSize();
    for (Canvas* c : canvases_) {
        SceneObject* root = &c->object();
        auto visit = [&](SceneObject& o, const UiPlacement& p) {
            // Each match overwrites the one before and the walk never stops early: objects come in
            // draw order, so the last match is the topmost.
            if (!o.isBeingDestroyed() && takesPresses(o) && p.contains(point)) hit = {&o, root};
        };
        walkTree(*root, canvasPlacement(*c, screen), visit);
    }
    return hit;
}

SceneObject* UiSystem::elementAt(Vec2 screenPoint) const { return hitTest(screenPoint).element; }

SceneObject* UiSystem::receiverAt(Vec2 point) const {
    Hit hit = hitTest(point);
    if (!hit.element) return nullptr;
    // Climbs to the nearest object with an enabled press target, so a press on a button's text
    // goes to the button. The canvas object is still tested before the climb ends there; with no
    // target on the way, the element that was hit receives the press itself.
    for (SceneTransform* t = &hit.element->transform(); t; t = t->parent()) {
        if (hasPressTarget(t->object())) return &t->object();
        if (&t->object() == hit.canvas) break;
    }
    return hit.element;
}

// Looks at where the pointer is now, unlike pressOnUi_, which remembers whether the press began on
// an element.
bool UiSystem::pointerOverUi() const {
    Vec3 p = engine_.input().pointerPosition();
    return elementAt({p.x, p.y}) != nullptr;
}

Vec2 UiSystem::elementCenter(SceneObject& object) const {
    UiPlacement p;
    if (!placementOf(object, engine_.screenSize(), p)) {
        Log::warning("\"" + object.path() + "\" is not an interface element under a canvas");
        return {-1, -1};
    }
    return p.center();
}

void UiSystem::sceneUnloading(Scene&) {
    // The press is dropped without calling pressEnded, and a button still held in the next scene
    // finds no object in holdPress.
    pressed_.reset();
    pressOnUi_ = false;
}

void UiSystem::pointerPhase() {
    const Input& in = engine_.input();
    Vec3 p3 = in.pointerPosition();
    Vec2 p{p3.x, p3.y};
    // A release and a new press in one frame come in that order.
    if (in.pointerUpOnAny()) endPress(p);
    // A new press takes the place of a hold in its frame, so pressHeld first comes on a later
    // frame than pressBegan.
    if (in.pointerDownOnAny()) beginPress(p);
    else if (in.pointerHeldOnAny()) holdPress(p);
}

void UiSystem::beginPress(Vec2 p) {
    // Cleared before the hit test, so a press that lands on no element leaves no earlier object to
    // be held or released.
    pressed_.reset();
    SceneObject* receiver = receiverAt(p);
    pressOnUi_ = receiver != nullptr;
    if (!receiver) return;
    engine_.input().capturePointer();
    // Kept as a Ref because the object may be gone by a later frame; holdPress and endPress fetch
    // it anew and stop on null.
    pressed_ = Ref<SceneObject>(receiver);
    // By index: a call may add components to the object.
    const auto& bs = receiver->behaviours();
    for (size_t i = 0; i < bs.size(); ++i) {
        Behaviour* b = bs[i].get();
        // Tested on each turn of the loop, since the call before may have hidden the object or
        // disabled a later component.
        if (!b->isEnabledAndVisible() || b->isBeingDestroyed()) continue;
        if (auto* t = dynamic_cast<UiPressTarget*>(b)) t->pressBegan(p);
        if ((b->hooks() & HookPointerDown) && b->started()) b->onPointerDown();
    }
}

void UiSystem::holdPress(Vec2 p) {
    // The pointer's position is not tested, so a drag keeps reporting after it leaves the element.
    // While the element is hidden its targets are skipped, but the press stays and resumes if it
    // is shown again.
    SceneObject* o = pressed_.get();
    if (!o) return;
    const auto& bs = o->behaviours();
    for (size_t i = 0; i < bs.size(); ++i) {
        Behaviour* b = bs[i].get();
        if (!b->isEnabledAndVisible() || b->isBeingDestroyed()) continue;
        if (auto* t = dynamic_cast<UiPressTarget*>(b)) t->pressHeld(p);
    }
}

void UiSystem::endPress(Vec2 p) {
    pressOnUi_ = false;
    SceneObject* o = pressed_.get();
    // Cleared before any target is called, so the press is already over for code that runs inside
    // pressEnded.
    pressed_.reset();
    if (!o) return;
    // Decided once, before the callbacks can change the interface. Asking receiverAt rather than
    // the rect means a release on a child without a press target counts, and one on a covering
    // element does not.
    const bool over = receiverAt(p) == o;
    const auto& bs = o->behaviours();
    for (size_t i = 0; i < bs.size(); ++i) {
        Behaviour* b = bs[i].get();
        // Read before pressEnded, so a component that hides itself there still gets its
        // onPointerUp.
        bool live = b->isEnabledAndVisible() && !b->isBeingDestroyed();
        // Targets hear the end even when hidden meanwhile, so they never stay pressed.
        if (auto* t = dynamic_cast<UiPressTarget*>(b)) t->pressEnded(p, over && live);
        if (live && (b->hooks() & HookPointerUp) && b->started()) b->onPointerUp();
    }
}

void UiSystem::draw(Scene& scene) {
    UiDrawList& list = *list_;
    list.clear();
    if (!listWanted_) {
        // Labels are dropped even when no list is wanted; otherwise they would pile up frame after
        // frame.
        pending_.clear();
        pendingText_.clear();
        return;
    }
    collectCanvases(scene);
    const Vec2 screen = engine_.screenSize();
    auto visit = [&](SceneObject& o, const UiPlacement& p) { addItems(list, o, p); };
    for (Canvas* c : canvases_) walkTree(c->object(), canvasPlacement(*c, screen), visit);
    for (const PendingLabel& l : pending_) {
        GuiLabel& g = list.labels.emplace_back();
        g.point = l.point;
        // The text is copied into the list's own storage, because pendingText_ is cleared at the
        // end of this call.
        g.text = list.storeText(std::string_view(pendingText_).substr(l.offset, l.length));
        g.fontSize = l.size;
        g.color = l.color;
    }
    pending_.clear();
    pendingText_.clear();
}

void UiSystem::label(Vec2 screenPos, std::string_view text, float size, ColorRgba colour) {
    PendingLabel& l = pending_.emplace_back();
    l.point = screenPos;
    // An offset and not a view, since a later append may move the buffer: "ab" followed by "cde"
    // is stored as (0, 2) and (2, 3).
    l.offset = uint32_t(pendingText_.size());
    l.length = uint32_t(text.size());
    l.size = size > 0 ? size : 0;
    l.color = colour;
    pendingText_.append(text);
}

const FontFace& UiSystem::face(bool bold) {
    std::unique_ptr<FontFace>& f = bold ? bold_ : regular_;
    // Each face is loaded on first use and kept even if loading fails, so a missing font is not
    // tried again on every call.
    if (!f) {
        f = std::make_unique<FontFace>();
        f->load(bold ? kDefaultBoldFontPath : kDefaultFontPath); // a failure is logged once; it then measures 0
    }
    return *f;
}

Vec2 UiSystem::measureText(std::string_view text, float fontSize, bool bold, float wrapWidth) {
    if (!layout_) layout_ = std::make_unique<TextLayout>();
    return layout_->measure(face(bold), text, fontSize, wrapWidth);
}

} // namespace sb

namespace sb {

// Lays the text out again and unites the ink of its glyphs in screen pixels. The item must come
// from the current draw list, because its text is read through list_. On false, which covers
// images and text without ink, both corners keep their old values.
bool UiSystem::inkBox(const UiDraw& item, Vec2& lower, Vec2& upper) {
    if (item.kind != UiKind::Text || item.fontSize <= 0) return false;
    if (!layout_) layout_ = std::make_unique<TextLayout>();
    const FontFace& f = face(item.bold);
    TextStyle style{item.fontSize, item.alignH, item.alignV, item.wrap, item.lineSpacing};
    layout_->layout(f, list_->text(item.text), item.rect, style);
    bool any = false;
    // Starts as an inverted box, so the first glyph with ink sets both corners; `any` keeps these
    // values from being returned.
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (const PlacedGlyph& g : layout_->glyphs()) {
        Vec2 a, b;
        if (!f.inkBox(g.glyph, item.fontSize, a, b)) continue;
        any = true;
        lo = {std::min(lo.x, g.x + a.x), std::min(lo.y, g.baseline + a.y)};
        hi = {std::max(hi.x, g.x + b.x), std::max(hi.y, g.baseline + b.y)};
    }
    if (!any) return false;
    if (item.rotation != 0 && isFinite(item.rotation)) {
        // The layout is unrotated, so the four corners of its box are turned about the item's
        // pivot and boxed again. A 100 x 20 box becomes 20 x 100 at 90 degrees; at a slant the
        // result can be looser than the ink.
        const Vec2 pivot{item.rect.x + item.pivot.x * item.rect.width, item.rect.y + item.pivot.y * item.rect.height};
        const float r = item.rotation * 0.017453292f, c = std::cos(r), s = std::sin(r);
        const Vec2 corners[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
        lo = {1e30f, 1e30f};
        hi = {-1e30f, -1e30f};
        for (Vec2 p : corners) {
            const Vec2 d = p - pivot;
            const Vec2 q{pivot.x + d.x * c - d.y * s, pivot.y + d.x * s + d.y * c};
            lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
            hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
        }
    }
    lower = lo;
    upper = hi;
    return true;
}

ScreenRect UiSystem::safeArea() const {
    const Vec2 s = engine_.screenSize();
    float l = insetLeft_, t = insetTop_, r = insetRight_, b = insetBottom_;
    if (!customInsets_) {
        // Until insets are set they are shares of the screen: 1080 x 1920 gives 21.6 at each side,
        // 67.2 at the top and 38.4 at the bottom, a rect of 1036.8 x 1814.4 at (21.6, 38.4).
        l = r = 0.02f * s.x;
        t = 0.035f * s.y;
        b = 0.02f * s.y;
    }
    // With y up, the bottom inset is the rect's y. Insets larger than the screen give a size of 0,
    // never a negative one.
    return {l, b, std::max(0.0f, s.x - l - r), std::max(0.0f, s.y - t - b)};
}

void UiSystem::setSafeAreaInsets(float left, float top, float right, float bottom) {
    auto ok = [](float v) { return isFinite(v) && v >= 0 ? v : 0.0f; };
    // Replaces the proportional defaults on all four sides with fixed pixels, so four zeros mean
    // the whole screen. A negative or non-finite value turns into 0 for its own side only.
    customInsets_ = true;
    insetLeft_ = ok(left);
    insetTop_ = ok(top);
    insetRight_ = ok(right);
    insetBottom_ = ok(bottom);
}

} // namespace sb
