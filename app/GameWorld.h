// The running game in one place: the engine with its systems (interface, 3D and
// 2D physics, navigation, render model) and services (haptics, sound, analytics,
// social client), optional drawing, the locators that turn an interface path or
// a scene object path into a screen point, one frame that advances the engine,
// haptics and sound together, and one teardown order.
//
// The program, the test fixtures and the benchmarks all build the game through
// this class; a small options struct picks what a test or benchmark needs.
#pragma once

#include "engine/audio/AudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/haptics/Haptics.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/SocialPlatform.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

class GlContext;
class NavSystem;
class Physics2DWorld;
class PhysicsWorld;
class RenderSystem;
class Renderer;
class SdlInput;
class UiSystem;

// How the world draws: not at all, into an off-screen picture (screenshots), or in a window.
enum class Drawing { None, Offscreen, Window };

struct GameWorldOptions {
    std::string dataDir;                     // the data folder (build list, scenes, ...)
    std::string saveDir;                     // preferences and the analytics queue
    uint64_t seed = 1;                       // the engine's random source
    int screenWidth = 1080;                  // pixels, portrait phone by default
    int screenHeight = 1920;                 // pixels
    std::string platform = "desktop";        // what the haptics platform queries answer
    bool physics = true;                     // the 3D physics world
    bool physics2d = true;                   // the 2D physics world
    bool navigation = true;                  // navigation meshes and agents
    bool ui = true;                          // the interface canvas (presses, draw list)
    bool render = true;                      // the render model (draw lists)
    Drawing drawing = Drawing::None;         // pictures need Offscreen or Window
    bool fillWithoutDrawing = false;         // build the draw lists even when nothing draws them (benchmarks)
    bool offscreenWithoutWindow = false;     // when no window opens, draw off-screen (pictures are wanted)
    AudioOutput sound = AudioOutput::Silent; // the sound device's output
    bool analyticsQueue = false;             // append analytics to the queue file in saveDir (else memory only)
    std::string analyticsSession = "test";   // names this run in the analytics queue

    // The engine and its services with every system off: a test switches on what it needs.
    static GameWorldOptions bare() {
        GameWorldOptions o;
        o.physics = o.physics2d = o.navigation = o.ui = o.render = false;
        return o;
    }
    // A bare world with the 3D physics world: small worlds of the behaviour tests.
    static GameWorldOptions physicsOnly() {
        GameWorldOptions o = bare();
        o.physics = true;
        return o;
    }
};

class GameWorld {
public:
    explicit GameWorld(GameWorldOptions options);
    // Tears down in the one safe order: the scene (its behaviours use the systems),
    // then the window and the systems (they leave the engine), then drawing, the
    // services and the engine.
    ~GameWorld();
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    // False when the drawing asked for could not be set up (the reason is logged).
    bool drawingReady() const { return drawingReady_; }

    Engine& engine() { return *engine_; }
    const Engine& engine() const { return *engine_; }
    Scene* scene() const { return engine_->activeScene(); }
    Input& input() { return engine_->input(); }
    const GameWorldOptions& options() const { return options_; }

    // Systems and services; a system switched off in the options is null.
    PhysicsWorld* physics() const { return physics_.get(); }
    Physics2DWorld* physics2d() const { return physics2d_.get(); }
    NavSystem* navigation() const { return nav_.get(); }
    UiSystem* ui() const { return ui_.get(); }
    RenderSystem* render() const { return render_.get(); }
    Haptics& haptics() { return haptics_; }
    AudioDevice& audio() { return *audio_; }
    Analytics& analytics() { return analytics_; }
    SocialPlatform& social() { return social_; }
    GlContext* gl() const { return gl_.get(); }
    SdlInput* window() const { return window_.get(); }

    // Reads the build list and starts the scene at `buildIndex`; false (and the
    // reason in the engine log) when either fails.
    bool start(int buildIndex);
    // The build index of the scene whose file is `scenes/<name>.json`, or -1.
    int sceneIndex(std::string_view name) const;

    // One frame of `realSeconds` (headless runs use 1/60 s): the engine, then
    // the haptics timeline and the sound mixer.
    void frame(double realSeconds = 1.0 / 60);
    void frames(int n);
    void seconds(double s) { frames(int(s * 60 + 0.5)); }

    // The main thread's own work in the frames of each scene this world has run,
    // measured two ways: its processor time (what it computed, whatever else ran
    // on the machine), and the frame's time less what it spent waiting headless
    // for background loads, durable saves and other workers
    // (Engine::headlessWaitSeconds; preemption on a busy machine counts in it). A
    // frame counts for the scene that was active when it began. In the order the
    // scenes first ran.
    struct SceneFrameWork {
        std::string scene;
        long long frames = 0;          // frames run
        double longestSeconds = 0;     // the longest frame's time less its waits
        long long longestFrame = 0;    // its engine frame number
        double totalSeconds = 0;       // all frames' time less their waits
        double longestCpuSeconds = 0;  // the most processor time one frame took
        long long longestCpuFrame = 0; // its engine frame number
        double totalCpuSeconds = 0;
    };
    const std::vector<SceneFrameWork>& frameWork() const { return frameWork_; }

    // The screen point of an active interface element ("GameRoot/UI/Canvas/...").
    std::optional<Vec2> clickPoint(std::string_view path) const;
    // The screen point of an active scene object's collider centre, in front of the main camera.
    std::optional<Vec2> tapPoint(std::string_view path) const;
    // Presses and releases the finger there over two frames, as a player's tap
    // would; false (and nothing pressed) when the target cannot be found.
    bool click(std::string_view path);
    bool tap(std::string_view path);
    // The finger, by screen point: each call queues the event for the next frame.
    void pointerDown(Vec2 p);
    void pointerMove(Vec2 p);
    void pointerUp(Vec2 p);

    // Writes a PNG of the last drawn frame; false without drawing.
    bool screenshot(const std::string& path);

private:
    bool createContext();
    bool pressAndRelease(std::optional<Vec2> p);

    GameWorldOptions options_;
    std::vector<SceneFrameWork> frameWork_;
    std::unique_ptr<Engine> engine_;
    Analytics analytics_;
    SocialPlatform social_;
    Haptics haptics_;
    std::unique_ptr<AudioDevice> audio_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<Physics2DWorld> physics2d_;
    std::unique_ptr<NavSystem> nav_;
    std::unique_ptr<UiSystem> ui_;
    std::unique_ptr<RenderSystem> render_;
    std::unique_ptr<GlContext> gl_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<SdlInput> window_;
    bool drawingReady_ = true;
};

} // namespace sb
