#include "app/GameApp.h"

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/ViewCamera.h"
#include "engine/haptics/Haptics.h"
#include "engine/physics/Collider3D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/SocialPlatform.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics2d/Physics2DWorld.h"
#include "engine/render/RenderSystem.h"
#include "engine/render_gl/GlContext.h"
#include "engine/render_gl/Renderer.h"
#include "engine/render_gl/SdlInput.h"
#include "engine/ui/UiSystem.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace sb {

namespace fs = std::filesystem;

std::string defaultSaveDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return (fs::path(x) / "snackbox").string();
    if (const char* h = std::getenv("HOME"); h && *h) return (fs::path(h) / ".local/share/snackbox").string();
    return "save";
}

std::string defaultDataDir() {
    if (fs::exists("data/build.json")) return "data";
    return (fs::path(SB_SOURCE_DIR) / "data").string();
}

struct GameApp::Parts {
    explicit Parts(Engine& e, bool headless)
        : physics(e), physics2d(e), nav(e), ui(e), render(e),
          audio(headless ? AudioOutput::Loopback : AudioOutput::System) {}
    Analytics analytics;
    SocialPlatform social;
    Haptics haptics;
    PhysicsWorld physics;
    Physics2DWorld physics2d;
    NavSystem nav;
    UiSystem ui;
    RenderSystem render;
    AudioDevice audio;
    std::unique_ptr<GlContext> gl;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<SdlInput> window;
};

GameApp::GameApp(GameOptions options) : options_(std::move(options)) {}

GameApp::~GameApp() {
    // The scene goes first (its behaviours use the systems), then the systems
    // (they leave the engine), then the engine.
    if (engine_) engine_->shutdown();
    parts_.reset();
    engine_.reset();
    Trace::close();
}

bool GameApp::setUp() {
    if (options_.dataDir.empty()) options_.dataDir = defaultDataDir();
    if (options_.saveDir.empty()) options_.saveDir = defaultSaveDir();
    if (!options_.tracePath.empty() && !Trace::open(options_.tracePath)) {
        Log::error("cannot write the trace file " + options_.tracePath);
        return false;
    }
    EngineConfig config;
    config.dataDir = options_.dataDir;
    config.saveDir = options_.saveDir;
    config.headless = options_.headless;
    config.screenWidth = options_.screenWidth;
    config.screenHeight = options_.screenHeight;
    config.seed = options_.seed;
    config.platform = options_.platform;
    engine_ = std::make_unique<Engine>(config);
    parts_ = std::make_unique<Parts>(*engine_, options_.headless);

    // The session names this run in the analytics queue; seeded runs stay reproducible.
    parts_->analytics.open(options_.saveDir,
                           "session-" + std::to_string(options_.seed) + "-" +
                               std::to_string(std::chrono::system_clock::now().time_since_epoch().count()));
    engine_->setService<Analytics>(&parts_->analytics);
    engine_->setService<SocialPlatform>(&parts_->social);
    engine_->addSystem(&parts_->social);
    HapticsPlatform platform = HapticsPlatform::Desktop;
    if (!hapticsPlatformFromName(options_.platform, platform))
        Log::warning("unknown platform \"" + options_.platform + "\"; using desktop");
    parts_->haptics.setPlatform(platform);
    engine_->setService<Haptics>(&parts_->haptics);
    engine_->setService<AudioDevice>(&parts_->audio);
    // The interface takes pointer presses before the world's colliders, so that a
    // press on a button does not also land on what lies behind it.
    engine_->addSystem(&parts_->ui);
    engine_->addSystem(&parts_->physics);
    engine_->addSystem(&parts_->nav);
    engine_->addSystem(&parts_->physics2d);
    engine_->addSystem(&parts_->render); // after the interface: it draws the interface's list
    if (!setUpDrawing()) return false;

    script_.setClickLocator([this](Engine& e, const std::string& path) -> std::optional<Vec2> {
        Scene* s = e.activeScene();
        SceneObject* o = s ? s->find(path) : nullptr;
        if (!o || !o->activeInHierarchy()) return std::nullopt;
        Vec2 c = parts_->ui.elementCenter(*o);
        if (c.x < 0) return std::nullopt;
        return c;
    });
    script_.setTapLocator([](Engine& e, const std::string& path) -> std::optional<Vec2> {
        Scene* s = e.activeScene();
        SceneObject* o = s ? s->find(path) : nullptr;
        if (!o || !o->activeInHierarchy()) return std::nullopt;
        Collider3D* c = o->getComponentInChildren<Collider3D>();
        ViewCamera* cam = ViewCamera::main(*s);
        if (!c || !cam) return std::nullopt;
        Vec3 p = cam->worldToScreen(c->boundsCenter());
        if (p.z <= 0) return std::nullopt;
        return Vec2{p.x, p.y};
    });

    if (!options_.inputScript.empty() && !script_.load(options_.inputScript)) return false;

    if (!engine_->loadBuildList()) return false;
    int first = options_.scene >= 0 ? options_.scene : 0;
    if (first >= engine_->sceneCount()) {
        Log::error("--scene " + std::to_string(first) + " is not in the build list");
        return false;
    }
    if (!engine_->startScene(first)) {
        // A broken level at start-up falls back to the loader; a broken loader ends the run.
        if (first == 0 || !engine_->startScene(0)) return false;
    }
    return true;
}

bool GameApp::setUpDrawing() {
    Parts& p = *parts_;
    if (!options_.headless) {
        p.gl = GlContext::createWindow("snackbox", options_.screenWidth, options_.screenHeight);
        if (!p.gl) {
            Log::warning("no window could be opened: running headless");
            options_.headless = true;
        }
    }
    // Headless runs draw only when a picture is asked for.
    if (options_.headless && !options_.screenshots.empty()) {
        p.gl = GlContext::createHeadless(options_.screenWidth, options_.screenHeight);
        if (!p.gl) {
            Log::error("no off-screen drawing context could be made; screenshots are impossible");
            return false;
        }
    }
    if (p.gl) {
        p.renderer = std::make_unique<Renderer>(*p.gl);
        p.render.setRenderer(p.renderer.get());
    }
    if (!options_.headless) p.window = std::make_unique<SdlInput>(*p.gl);
    return true;
}

void GameApp::step(long long frame, double realSeconds) {
    Parts& p = *parts_;
    if (p.window) {
        SdlInput::WindowEvents ev = p.window->pump(engine_->input());
        if (ev.quit) engine_->requestQuit();
        if (ev.focusChanged) engine_->applicationPause(!ev.focused);
    }
    script_.feed(*engine_, frame);
    if (hook_) hook_(frame, *engine_);
    engine_->frame(realSeconds);
    p.haptics.advance(realSeconds);
    p.audio.update(realSeconds);
    for (auto& shot : options_.screenshots)
        if (shot.frame == frame && !p.render.screenshot(shot.path)) Log::error("screenshot " + shot.path + " failed");
    if (p.gl && !options_.headless) p.gl->present();
}

int GameApp::run() {
    if (!setUp()) return 1;
    using clock = std::chrono::steady_clock;
    if (options_.headless && options_.frames < 0) {
        // Headless with no frame count: long enough for every picture, and at least
        // ten seconds of play.
        long long lastFrame = 600;
        for (auto& s : options_.screenshots) lastFrame = std::max(lastFrame, s.frame);
        options_.frames = lastFrame;
    }
    auto frameStart = clock::now();
    for (long long frame = 1; options_.frames < 0 || frame <= options_.frames; ++frame) {
        if (engine_->quitRequested()) break;
        double dt = 1.0 / 60.0;
        if (!options_.headless) {
            // The window's loop is capped to the frame-rate target: sleep off what is left.
            int target = engine_->time().targetFrameRate;
            double spent = std::chrono::duration<double>(clock::now() - frameStart).count();
            if (target > 0 && spent < 1.0 / target)
                std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / target - spent));
            auto now = clock::now();
            dt = std::chrono::duration<double>(now - frameStart).count();
            frameStart = now;
        }
        step(frame, dt);
    }
    if (options_.headless) {
        Scene* s = engine_->activeScene();
        std::printf("snackbox: %lld frames headless, ending in scene %d \"%s\"; save folder %s\n",
                    (long long)engine_->time().frameCount, s ? s->buildIndex() : -1, s ? s->name().c_str() : "",
                    options_.saveDir.c_str());
    }
    return 0;
}

} // namespace sb
