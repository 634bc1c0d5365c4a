/*
 * Builds interface elements in an empty scene and drives them through the engine's input queue.
 * Each pointer helper queues one event and runs a frame, so a test can check the outcome as soon
 * as the call returns. The trace recorder works apart from that, gathering lines through an
 * observer for as long as it lives.
 */
#include "UiTestSupport.h"

#include "engine/core/Trace.h"

using namespace sb;

namespace sbtest {

SB_REGISTER(PressProbe, Behaviour) { t.op("Poke", &PressProbe::Poke); }

void UiWorld::SetUp() {
    Log::setEcho(false);
    engine.addSystem(&ui);
    scene = &engine.startEmptyScene();
}

// The fixture's `ui` member is declared after `engine` and is destroyed before it, so it is
// unregistered here while both are alive.
void UiWorld::TearDown() { engine.removeSystem(&ui); }

SceneObject* UiWorld::canvas(const std::string& name) {
    SceneObject* c = scene->createObject(name);
    c->addComponent<Canvas>();
    return c;
}

SceneObject* UiWorld::element(SceneObject* parent, const std::string& name, const RectLayout& layout) {
    SceneObject* o = scene->createObject(name, &parent->transform());
    UiRect* r = o->addComponent<UiRect>();
    r->anchorLowerLeft = layout.anchorLowerLeft;
    r->anchorUpperRight = layout.anchorUpperRight;
    r->pivot = layout.pivot;
    r->offset = layout.position;
    r->size = layout.size;
    return o;
}

SceneObject* UiWorld::imageElement(SceneObject* parent, const std::string& name, const RectLayout& layout) {
    SceneObject* o = element(parent, name, layout);
    o->addComponent<UiImage>();
    return o;
}

void UiWorld::press(Vec2 p) {
    engine.input().queuePointer(true, p);
    frame();
}

void UiWorld::move(Vec2 p) {
    engine.input().queuePointerMove(p);
    frame();
}

void UiWorld::release(Vec2 p) {
    engine.input().queuePointer(false, p);
    frame();
}

// The extra frame between press and release makes the button held for a while, not merely pressed
// and let go in neighbouring frames.
void UiWorld::click(Vec2 p) {
    press(p);
    frame();
    release(p);
}

// Uses EXPECT because gtest's fatal ASSERT macros need a void function. When nothing was drawn the
// test fails but goes on with an empty rectangle instead of a null pointer.
ScreenRect UiWorld::drawnRect(const SceneObject& o, UiKind kind) const {
    const UiDraw* d = ui.drawList().find(o, kind);
    EXPECT_TRUE(d) << "nothing drawn for " << o.path();
    return d ? d->rect : ScreenRect{};
}

namespace {
void collect(void* user, const nlohmann::json& line) { static_cast<TraceLines*>(user)->lines.push_back(line); }
} // namespace

// The observer holds `this`, so the recorder must stay where it is. The destructor clears the
// observer and does not restore an earlier one, so do not nest recorders.
TraceLines::TraceLines() { Trace::setObserver(&collect, this); }
TraceLines::~TraceLines() { Trace::setObserver(nullptr, nullptr); }

std::vector<std::string> TraceLines::visible() const {
    std::vector<std::string> out;
    for (auto& l : lines)
        if (l.value("event", "") == "visible")
            out.push_back(l["object"].get<std::string>() + "=" + (l["value"].get<bool>() ? "true" : "false"));
    return out;
}

} // namespace sbtest
