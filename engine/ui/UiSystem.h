// The interface canvas as a part of the frame. Add it with engine.addSystem
// (before the system that hands the frame to the renderer, so its list is
// ready when read); behaviours reach it with engine().system<UiSystem>().
//
// Frame step 5 (pointerPhase): a press of the primary pointer goes to the
// top-most element under it that is visible, has an enabled image or text
// marked as a raycast target, and is not being destroyed (later siblings are
// over earlier ones, children over their parents, later canvases over earlier
// ones). From there it climbs to the nearest object with an enabled press
// target (UiButton, ScreenJoystick, ...); with none, the element hit takes it.
// That receiver's press targets get pressBegan, then pressHeld each later frame
// and pressEnded at the release, and its behaviours get onPointerDown and, at
// the release wherever it happens, onPointerUp. Presses that hit no element are
// left to the world.
//
// Frame step 9 (draw): the draw list is rebuilt from every canvas of the scene,
// then the labels asked for since the previous draw are added on top.
#pragma once

#include "engine/core/Engine.h"
#include "engine/draw/RenderFrame.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

class Canvas;
class FontFace;
class TextLayout;
class UiDrawList;
struct UiDraw;

class UiSystem : public EngineSystem {
public:
    explicit UiSystem(Engine& engine);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    void sceneUnloading(Scene& scene) override;
    void pointerPhase() override;
    void draw(Scene& scene) override;

    // The list built by the latest draw.
    const UiDrawList& drawList() const { return *list_; }
    // Whether draw builds the list (on by default). Off when nothing draws it:
    // the labels asked for are dropped and the list stays empty.
    void setDrawListWanted(bool on) { listWanted_ = on; }

    // An immediate-mode label for the coming draw: `screenPos` is the top-left
    // corner of its first line, in screen pixels (origin bottom-left, y up);
    // `size` its em size in pixels (not scaled by any canvas). Callable from any
    // behaviour call of the frame before drawing; labels live for one draw only.
    void label(Vec2 screenPos, std::string_view text, float size, ColorRgba colour);

    // The top-most element that would take a press at `screenPoint`, or nullptr.
    SceneObject* elementAt(Vec2 screenPoint) const;
    // Whether the pointer is over such an element now, so world presses can
    // ignore presses meant for the interface.
    bool pointerOverUi() const;
    // Whether the press being held began on the interface (false when none is held).
    bool pressStartedOnUi() const { return pressOnUi_; }
    // The centre of an element's rect in screen pixels, for pressing it from a
    // script; (-1, -1) (with a warning) when it is under no canvas.
    Vec2 elementCenter(SceneObject& object) const;

    // Size in pixels of `text` set in the game's face (the renderer's own), at an
    // em size of `fontSize` pixels; `wrapWidth` > 0 wraps at spaces to that width.
    Vec2 measureText(std::string_view text, float fontSize, bool bold = false, float wrapWidth = 0);
    // The ink box of a text item as the renderer lays it out (screen pixels, y
    // up; turned with the item): false when it leaves no ink.
    bool inkBox(const UiDraw& text, Vec2& lower, Vec2& upper);

    Vec2 screenSize() const { return engine_.screenSize(); }
    // The part of the screen clear of rounded corners, a notch or camera hole and
    // the home bar, where every text belongs (screen pixels, y up). The insets
    // are pixels from each edge; by default a share of the screen that covers
    // the phones we know (2% at the sides and the bottom, 3.5% at the top).
    ScreenRect safeArea() const;
    void setSafeAreaInsets(float left, float top, float right, float bottom);

private:
    struct PendingLabel {
        Vec2 point;
        uint32_t offset = 0, length = 0;
        float size = 0;
        ColorRgba color;
    };
    struct Hit {
        SceneObject* element = nullptr;
        SceneObject* canvas = nullptr;
    };

    void collectCanvases(const Scene& scene) const;
    Hit hitTest(Vec2 screenPoint) const;
    SceneObject* receiverAt(Vec2 screenPoint) const;
    void beginPress(Vec2 p);
    void holdPress(Vec2 p);
    void endPress(Vec2 p);
    const FontFace& face(bool bold);

    Engine& engine_;
    std::unique_ptr<UiDrawList> list_;
    bool listWanted_ = true;
    std::vector<PendingLabel> pending_;
    std::string pendingText_;
    mutable std::vector<Canvas*> canvases_; // reused by every walk
    Ref<SceneObject> pressed_;
    bool pressOnUi_ = false;
    std::unique_ptr<FontFace> regular_, bold_;
    std::unique_ptr<TextLayout> layout_;
    bool customInsets_ = false;
    float insetLeft_ = 0, insetTop_ = 0, insetRight_ = 0, insetBottom_ = 0;
};

} // namespace sb
