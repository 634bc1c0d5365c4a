// One frame of every input control at work in the game's own world (GameWorld
// with 3D and 2D physics and the interface): a grabbed body dragged by the finger,
// the screen joystick's object turning (the finger, on the puck, leaves the stick
// centred), the virtual joystick moving a
// player with ring and knob shown, a table turned within its band, an object and
// the cursor image following the finger. The finger wavers a pixel each frame.
// Also counts the heap allocations of those frames: none in a steady frame.
#include "app/GameWorld.h"
#include "bench/common/HeapCount.h"
#include "controls/CursorScript.h"
#include "controls/DragMouseToRotate.h"
#include "controls/GrabObjectToMove.h"
#include "controls/JoystickMovement.h"
#include "controls/JoystickMovement2D.h"
#include "controls/ObjectToMousePosition.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/ViewCamera.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/render/RendererRef.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScreenJoystick.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"

#include <benchmark/benchmark.h>

namespace {

using namespace sb;

constexpr int kMeasuredFrames = 300;

struct Controls {
    static GameWorldOptions options() {
        Log::setEcho(false);
        GameWorldOptions o = GameWorldOptions::bare();
        o.physics = o.physics2d = o.ui = true;
        return o;
    }
    Controls() : world(options()) {
        Scene& s = world.engine().startEmptyScene("Controls");
        world.engine().physics().gravity = {};
        SceneObject* cam = s.createObject("Main Camera");
        cam->transform().setPosition({0, 0, -10});
        cam->addComponent<ViewCamera>()->isMain = true;

        SceneObject* canvas = s.createObject("Canvas");
        canvas->addComponent<Canvas>();
        SceneObject* area = s.createObject("Stick", &canvas->transform());
        auto* rect = area->addComponent<UiRect>();
        rect->anchorLowerLeft = rect->anchorUpperRight = {0, 0};
        rect->offset = {150, 150};
        rect->size = {200, 200};
        area->addComponent<UiImage>();
        area->addComponent<ScreenJoystick>();
        SceneObject* cursor = s.createObject("Cursor", &canvas->transform());
        cursor->addComponent<UiRect>();
        cursor->addComponent<UiImage>()->receivesPointer = false;
        cursor->addComponent<CursorScript>();

        SceneObject* puck = s.createObject("Puck");
        puck->addComponent<RigidBody3D>();
        puck->addComponent<BoxShape>();
        auto* grab = puck->addComponent<GrabObjectToMove>();
        grab->scaleColliderOnDrag = true;
        grab->onDragColliderScale = {2, 2, 2};
        grab->onFlick.addListener([this](Vec3) { ++flicks; });
        s.createObject("Holder")->addComponent<JoystickMovement>();
        SceneObject* player = s.createObject("Player");
        SceneObject* knob = s.createObject("Knob");
        knob->addComponent<RendererRef>();
        SceneObject* ring = s.createObject("Ring");
        ring->addComponent<RendererRef>();
        auto* hole = s.createObject("Hole")->addComponent<JoystickMovement2D>();
        hole->player = &player->transform();
        hole->enableVisual = true;
        hole->circle = &knob->transform();
        hole->outerCircle = &ring->transform();
        auto* table = s.createObject("Table")->addComponent<DragMouseToRotate>();
        table->minClamp = -90;
        table->maxClamp = 90;
        SceneObject* needle = s.createObject("Needle");
        needle->transform().setPosition({0, 0, 3});
        needle->addComponent<ObjectToMousePosition>();

        world.frame();
        finger = {540, 960}; // on the puck
        world.pointerDown(finger);
        world.frame();
        finger += Vec2{20, 30};
        for (int i = 0; i < 30; ++i) frame(); // settle: pools and lists grown
        this->grab = grab;
        this->player = player;
        ready = grab->isDragged;
    }
    void frame() {
        wobble = -wobble;
        world.pointerMove(finger + Vec2{wobble, 0});
        world.frame();
    }

    GameWorld world;
    GrabObjectToMove* grab = nullptr;
    SceneObject* player = nullptr;
    Vec2 finger;
    float wobble = 1;
    int flicks = 0;
    bool ready = false;
};

void BM_ControlsFrame(benchmark::State& state) {
    Controls c;
    if (!c.ready) {
        state.SkipWithError("the puck was not grabbed");
        return;
    }
    const Vec3 playerStart = c.player->transform().position();
    long long frames = 0, allocations = 0;
    for (auto _ : state) {
        const long long before = sbbench::heapAllocations();
        c.frame();
        allocations += sbbench::heapAllocations() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(allocations) / double(frames ? frames : 1);
    if (!c.grab->isDragged) state.SkipWithError("the puck was let go while measured");
    if (Vec3::distance(playerStart, c.player->transform().position()) < 0.1f)
        state.SkipWithError("the virtual joystick did not move its player");
}

} // namespace

BENCHMARK(BM_ControlsFrame)->Unit(benchmark::kMicrosecond)->Iterations(kMeasuredFrames);
BENCHMARK_MAIN();
