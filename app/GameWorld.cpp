/*
 * Assembles an engine with the systems and services the options ask for, then drives it one frame
 * at a time while recording how much work each scene costs. The constructor settles drawing first,
 * because its outcome feeds the engine configuration, and then hands the engine plain pointers to
 * parts this object keeps owning. Scripted presses resolve a path to a screen point, queue pointer
 * events on the engine's input and run frames so that they are consumed. Teardown follows those
 * borrowed pointers backwards, so a new part needs a place in both sequences.
 */
#include "app/GameWorld.h"

#include "core/GameController.h"
#include "engine/core/Log.h"
#include "engine/core/ViewCamera.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/Collider3D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics2d/Physics2DWorld.h"
#include "engine/render/RenderSystem.h"
#include "engine/render_gl/GlContext.h"
#include "engine/render_gl/Renderer.h"
#include "engine/render_gl/SdlInput.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace sb {

GameWorld::GameWorld(GameWorldOptions options) : options_(std::move(options)) {
    // The drawing context comes first: whether a window opened decides whether the
    // engine runs as headless (which makes background loads deterministic).
    drawingReady_ = createContext();
    EngineConfig config;
    config.dataDir = options_.dataDir;
    config.saveDir = options_.saveDir;
    config.oldSaveKeys = kSaveKeys;
    config.oldSaveRequiredKeys = kSaveCounterKeys;
    // Reads the outcome, not the request: createContext() has already rewritten options_.drawing
    // if no window opened, so a failed Window request gives headless = true here.
    config.headless = options_.drawing != Drawing::Window;
    config.screenWidth = options_.screenWidth;
    config.screenHeight = options_.screenHeight;
    config.seed = options_.seed;
    config.platform = options_.platform;
    engine_ = std::make_unique<Engine>(config);
    audio_ = std::make_unique<AudioDevice>(options_.sound);

    // The engine must exist by now, since analytics is given a pointer to its saves.
    analytics_.open(options_.analyticsQueue ? options_.saveDir : "", options_.analyticsSession, &engine_->saves());
    engine_->setService<Analytics>(&analytics_);
    engine_->setService<SocialPlatform>(&social_);
    engine_->addSystem(&social_);
    HapticsPlatform platform = HapticsPlatform::Desktop;
    if (!hapticsPlatformFromName(options_.platform, platform))
        Log::warning("unknown platform \"" + options_.platform + "\"; using desktop");
    haptics_.setPlatform(platform);
    engine_->setService<Haptics>(&haptics_);
    engine_->setService<AudioDevice>(audio_.get());

    // The interface takes pointer presses before the world's colliders, so that a
    // press on a button does not also land on what lies behind it.
    if (options_.ui) engine_->addSystem((ui_ = std::make_unique<UiSystem>(*engine_)).get());
    if (options_.physics) engine_->addSystem((physics_ = std::make_unique<PhysicsWorld>(*engine_)).get());
    if (options_.navigation) engine_->addSystem((nav_ = std::make_unique<NavSystem>(*engine_)).get());
    if (options_.physics2d) engine_->addSystem((physics2d_ = std::make_unique<Physics2DWorld>(*engine_)).get());
    // After the interface: it draws the interface's list.
    if (options_.render) engine_->addSystem((render_ = std::make_unique<RenderSystem>(*engine_)).get());
    // A renderer needs both a context and the render model. With a context alone, drawingReady_
    // turns false and GameApp::begin() gives up.
    if (gl_ && render_) {
        renderer_ = std::make_unique<Renderer>(*gl_);
        render_->setRenderer(renderer_.get());
    } else if (gl_) {
        Log::error("drawing needs the render model; it is switched off");
        drawingReady_ = false;
    }
    if (!renderer_ && !options_.fillWithoutDrawing) {
        // Nothing will draw the lists: do not build them.
        if (render_) render_->setFillWithoutRenderer(false);
        if (ui_) ui_->setDrawListWanted(false);
    }
    // gl_ alone is not enough of a test, because an off-screen context sets it too. GameApp takes
    // a null window() to mean the run is headless.
    if (gl_ && options_.drawing == Drawing::Window) window_ = std::make_unique<SdlInput>(*gl_);
}

GameWorld::~GameWorld() {
    // Runs while every system and service is still alive, as the scene's behaviours may use them
    // while they are shut down.
    engine_->shutdown();
    window_.reset();
    render_.reset();
    physics2d_.reset();
    nav_.reset();
    physics_.reset();
    ui_.reset();
    // Goes after render_, which holds a plain pointer to it, and before gl_, which it was built
    // on. Default member destruction would free the renderer before render_.
    renderer_.reset();
    gl_.reset();
    engine_.reset();
    audio_.reset();
}

bool GameWorld::createContext() {
    if (options_.drawing == Drawing::None) return true;
    if (options_.drawing == Drawing::Window) {
        gl_ = GlContext::createWindow("snackbox", options_.screenWidth, options_.screenHeight);
        if (gl_) return true;
        Log::warning("no window could be opened: running headless");
        options_.drawing = options_.offscreenWithoutWindow ? Drawing::Offscreen : Drawing::None;
        // Falling back to no drawing counts as success. Only a failed off-screen context makes
        // this function return false.
        if (options_.drawing == Drawing::None) return true;
    }
    gl_ = GlContext::createHeadless(options_.screenWidth, options_.screenHeight);
    if (gl_) return true;
    Log::error("no off-screen drawing context could be made; screenshots are impossible");
    return false;
}

bool GameWorld::start(int buildIndex) {
    if (!engine_->loadBuildList()) return false;
    // With three scenes, 0 to 2 pass; the -1 that sceneIndex() gives for an unknown name is
    // refused here.
    if (buildIndex < 0 || buildIndex >= engine_->sceneCount()) {
        Log::error("scene " + std::to_string(buildIndex) + " is not in the build list");
        return false;
    }
    return engine_->startScene(buildIndex);
}

// The whole path must match exactly: "Menu" looks for "scenes/Menu.json", so a folder or extension
// in the name finds nothing.
int GameWorld::sceneIndex(std::string_view name) const {
    const std::string path = "scenes/" + std::string(name) + ".json";
    const auto& list = engine_->buildList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].path == path) return int(i);
    return -1;
}

namespace {
// Processor time of the calling thread; 0 where the platform has no such clock.
double threadCpuSeconds() {
#if defined(CLOCK_THREAD_CPUTIME_ID) && !defined(__EMSCRIPTEN__)
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0) return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
#endif
    // Both readings in frame() are then 0, so the processor-time figures stay 0 while the
    // elapsed-time ones still count.
    return 0;
}
} // namespace

void GameWorld::frame(double realSeconds) {
    // The scene's entry is found before the frame: the frame may replace the scene.
    SceneFrameWork* w = nullptr;
    if (const Scene* s = scene()) {
        // Looked for from the newest: a run spends its frames in its latest scene.
        auto it = std::find_if(frameWork_.rbegin(), frameWork_.rend(),
                               [&](const SceneFrameWork& f) { return f.scene == s->name(); });
        // The pointer stays good through the frame because entries are appended nowhere else.
        w = it != frameWork_.rend() ? &*it : &frameWork_.emplace_back();
        if (w->frames == 0) w->scene = s->name();
    }
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuSeconds();
    const double waitedBefore = engine_->headlessWaitSeconds();
    engine_->frame(realSeconds);
    haptics_.advance(realSeconds);
    audio_->update(realSeconds);
    // A frame that began without a scene has still run in full; it is just not counted.
    if (!w) return;
    // The engine's wait figure is a running total, so only its growth is taken off: 20 ms elapsed
    // with 5 ms more waiting is 15 ms of work.
    const double work = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() -
                        (engine_->headlessWaitSeconds() - waitedBefore);
    const double cpu = threadCpuSeconds() - cpuStart;
    ++w->frames;
    w->totalSeconds += work;
    w->totalCpuSeconds += cpu;
    // Strictly greater, so the earliest of equally long frames is kept. The longest frame by
    // processor time is tracked apart and may be a different one.
    if (work > w->longestSeconds) {
        w->longestSeconds = work;
        w->longestFrame = engine_->time().frameCount;
    }
    if (cpu > w->longestCpuSeconds) {
        w->longestCpuSeconds = cpu;
        w->longestCpuFrame = engine_->time().frameCount;
    }
}

void GameWorld::frames(int n) {
    for (int i = 0; i < n; ++i) frame();
}

std::optional<Vec2> GameWorld::clickPoint(std::string_view path) const {
    Scene* s = scene();
    SceneObject* o = s ? s->find(path) : nullptr;
    if (!o || !o->isVisible() || !ui_) return std::nullopt;
    Vec2 c = ui_->elementCenter(*o);
    // A negative x is taken as the interface having no point for this element.
    if (c.x < 0) return std::nullopt;
    return c;
}

std::optional<Vec2> GameWorld::tapPoint(std::string_view path) const {
    Scene* s = scene();
    SceneObject* o = s ? s->find(path) : nullptr;
    if (!o || !o->isVisible()) return std::nullopt;
    Collider3D* c = o->getComponentInChildren<Collider3D>();
    ViewCamera* cam = ViewCamera::main(*s);
    if (!c || !cam) return std::nullopt;
    Vec3 p = cam->worldToScreen(c->boundsCenter());
    // A point at or behind the camera plane can still project to an x and y, so depth decides
    // whether it may be tapped.
    if (p.z <= 0) return std::nullopt;
    return Vec2{p.x, p.y};
}

// The point is worked out once, before the press, so the release lands there even if the target
// moves in the first frame. Each event gets its own frame, so the engine sees the finger held
// before it lifts. True means the press was delivered, not that anything reacted.
bool GameWorld::pressAndRelease(std::optional<Vec2> p) {
    if (!p) return false;
    pointerDown(*p);
    frame();
    pointerUp(*p);
    frame();
    return true;
}

bool GameWorld::click(std::string_view path) { return pressAndRelease(clickPoint(path)); }

bool GameWorld::tap(std::string_view path) { return pressAndRelease(tapPoint(path)); }

void GameWorld::pointerDown(Vec2 p) { engine_->input().queuePointer(true, p); }

void GameWorld::pointerMove(Vec2 p) { engine_->input().queuePointerMove(p); }

void GameWorld::pointerUp(Vec2 p) { engine_->input().queuePointer(false, p); }

bool GameWorld::screenshot(const std::string& path) { return render_ && gl_ && render_->screenshot(path); }

} // namespace sb
