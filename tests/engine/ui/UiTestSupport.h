// Small helpers of the interface tests: an engine with the UiSystem, canvases
// and elements built in code, pointer presses through the real input path,
// and a recorder of trace lines.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace sbtest {

// Counts the pointer calls and operations it receives.
class PressProbe : public sb::Behaviour {
public:
    int downs = 0;
    int ups = 0;
    int pokes = 0;
    void onPointerDown() override { ++downs; }
    void onPointerUp() override { ++ups; }
    void Poke() { ++pokes; }
};

struct RectLayout {
    sb::Vec2 anchorLowerLeft{0.5f, 0.5f};
    sb::Vec2 anchorUpperRight{0.5f, 0.5f};
    sb::Vec2 pivot{0.5f, 0.5f};
    sb::Vec2 position;
    sb::Vec2 size{100, 100};
};

class UiWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    sb::SceneObject* canvas(const std::string& name = "Canvas");
    sb::SceneObject* element(sb::SceneObject* parent, const std::string& name, const RectLayout& layout);
    // An element with a raycast image.
    sb::SceneObject* imageElement(sb::SceneObject* parent, const std::string& name, const RectLayout& layout);

    void frame() { engine.frame(1.0 / 60); }
    void press(sb::Vec2 p);
    void move(sb::Vec2 p);
    void release(sb::Vec2 p);
    // Press, a held frame, release: a complete click at `p`.
    void click(sb::Vec2 p);
    sb::ScreenRect drawnRect(const sb::SceneObject& o, sb::UiKind kind = sb::UiKind::Image) const;

    sb::Engine engine;
    sb::UiSystem ui{engine};
    sb::Scene* scene = nullptr;
};

// Collects every trace line written while it lives.
class TraceLines {
public:
    TraceLines();
    ~TraceLines();
    TraceLines(const TraceLines&) = delete;
    TraceLines& operator=(const TraceLines&) = delete;
    // The "visible" lines as "path=true"/"path=false", in order.
    std::vector<std::string> visible() const;
    void clear() { lines.clear(); }

    std::vector<nlohmann::json> lines;
};

} // namespace sbtest
