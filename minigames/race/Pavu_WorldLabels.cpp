#include "minigames/race/Pavu_WorldLabels.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/ViewCamera.h"
#include "engine/render/WorldTextRef.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace sb {

namespace {
// The em size the renderer lays world texts out at; measured there and scaled, a
// label of a fraction of a unit keeps the proportions it is drawn with.
constexpr float kMeasureEm = 64;
// Lifts tried before a label that still covers another is left out.
constexpr int kLiftTries = 4;
} // namespace

SB_REGISTER(Pavu_WorldLabels, Behaviour) {
    t.field("labels", &Pavu_WorldLabels::labels, "kept apart from each other on the screen")
        .field("panels", &Pavu_WorldLabels::panels, "while any is shown, every world text is hidden")
        .field("gap", &Pavu_WorldLabels::gap, atLeast(0), "pixels kept between two labels")
        .field("maxLift", &Pavu_WorldLabels::maxLift, atLeast(0), "world units a label may rise above its place");
}

void Pavu_WorldLabels::onStart() {
    slots_.assign(labels.size(), Slot{});
    order_.reserve(labels.size());
    depth_.assign(labels.size(), 0.0f);
    placed_.reserve(labels.size());
    for (size_t i = 0; i < labels.size(); ++i) {
        if (WorldTextRef* label = labels[i].get()) slots_[i].base = label->offset;
        else fieldError("labels", "entry " + std::to_string(i) + " is not set; it is skipped");
    }
    for (size_t i = 0; i < panels.size(); ++i)
        if (!panels[i]) fieldError("panels", "entry " + std::to_string(i) + " is not set; it is skipped");
}

void Pavu_WorldLabels::onLateUpdate() {
    bool covered = false;
    for (const Ref<SceneObject>& p : panels) covered = covered || (p && p->isVisible());
    if (covered != covered_) cover(covered);
    if (!covered) layOut();
}

void Pavu_WorldLabels::cover(bool on) {
    covered_ = on;
    if (on) {
        // Every world text, the course's too ("x5" under the result): the panel is read alone.
        for (WorldTextRef* text : scene().findObjectsOfType<WorldTextRef>())
            if (text->enabled()) {
                text->setEnabled(false);
                underPanel_.emplace_back(text);
            }
        return;
    }
    for (const Ref<WorldTextRef>& text : underPanel_)
        if (WorldTextRef* t = text.get()) t->setEnabled(true);
    underPanel_.clear();
}

Vec2 Pavu_WorldLabels::inkSize(Slot& slot, const WorldTextRef& label) {
    if (slot.measured != label.text) {
        slot.measured = label.text;
        UiSystem* ui = engine().system<UiSystem>();
        slot.size = ui ? ui->measureText(label.text, kMeasureEm, label.bold) / kMeasureEm : Vec2{};
    }
    return slot.size * label.size;
}

void Pavu_WorldLabels::layOut() {
    // Last frame's layout is undone first: every label starts from its own place.
    for (size_t i = 0; i < labels.size(); ++i) {
        WorldTextRef* label = labels[i].get();
        if (!label || !slots_[i].spaced) continue;
        label->offset = slots_[i].base;
        label->setEnabled(true);
        slots_[i].spaced = false;
    }
    ViewCamera* cam = ViewCamera::main(scene());
    if (!cam) return;
    const SceneTransform& view = cam->transform();
    const Vec3 right = view.right(), up = view.up();
    const Vec2 screen = engine().screenSize();

    order_.clear();
    for (size_t i = 0; i < labels.size(); ++i) {
        const WorldTextRef* label = labels[i].get();
        if (!label || !label->enabled() || label->text.empty() || !label->object().isVisible()) continue;
        depth_[i] = cam->worldToScreen(label->transform().position() + label->offset).z;
        if (depth_[i] > cam->nearClip) order_.push_back(int(i));
    }
    // Nearest first: the label in front keeps its place, the ones behind it give way
    // (equal depths keep the list's order).
    std::sort(order_.begin(), order_.end(),
              [&](int a, int b) { return std::pair(depth_[size_t(a)], a) < std::pair(depth_[size_t(b)], b); });

    placed_.clear();
    for (int i : order_) {
        WorldTextRef& label = *labels[size_t(i)];
        Slot& slot = slots_[size_t(i)];
        const Vec2 ink = inkSize(slot, label);
        const Vec3 centre = label.transform().position() + slot.base;
        const Vec3 c = cam->worldToScreen(centre);
        const float halfW = std::fabs(cam->worldToScreen(centre + right * (ink.x * 0.5f)).x - c.x);
        const float perUnit = std::fabs(cam->worldToScreen(centre + up).y - c.y); // pixels per world unit upwards
        const float halfH = perUnit * ink.y * 0.5f;
        Box box{c.x - halfW, c.y - halfH, c.x + halfW, c.y + halfH};
        // A label the screen's edge cuts is not drawn (see the renderer): it takes no room.
        if (box.x0 < 0 || box.x1 > screen.x || box.y0 < 0 || box.y1 > screen.y) continue;
        float lift = 0; // pixels
        bool clear = false;
        for (int tries = 0; tries < kLiftTries && !clear; ++tries) {
            clear = true;
            for (const Box& other : placed_) {
                if (box.x1 + gap <= other.x0 || other.x1 + gap <= box.x0 || box.y1 + lift + gap <= other.y0 ||
                    other.y1 + gap <= box.y0 + lift)
                    continue;
                lift = std::max(lift, other.y1 + gap - box.y0);
                clear = false;
            }
        }
        if (!clear || (lift > 0 && !(perUnit > 0)) || (lift > 0 && lift / perUnit > maxLift) ||
            box.y1 + lift > screen.y) {
            label.setEnabled(false);
            slot.spaced = true;
            continue;
        }
        if (lift > 0) {
            label.offset = slot.base + up * (lift / perUnit);
            slot.spaced = true;
        }
        placed_.push_back({box.x0, box.y0 + lift, box.x1, box.y1 + lift});
    }
}

} // namespace sb
