// Where drawing goes: an OpenGL context plus a screen-sized colour and depth
// target. Headless contexts draw off-screen through EGL (Mesa's surfaceless
// platform, else a pbuffer) with OSMesa as the fallback; window contexts open
// an SDL2 window. Both draw into the same screen-sized target, so screenshots
// and read-backs are identical in both modes; present() scales the target
// into the window (letterboxed) and swaps.
#pragma once

#include "engine/core/Math.h"
#include "engine/draw/Image.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace sb {

struct GlFunctions;
class GlBackend;

// The portrait phone screen every mode uses unless told otherwise.
constexpr int kDefaultScreenWidth = 1080;
constexpr int kDefaultScreenHeight = 1920;

enum class HeadlessBackend { Auto, Egl, OsMesa };
// Desktop GL 3.3 core, or OpenGL ES 3.0 as phones have (EGL only).
enum class GlApi { Core33, Es30 };

// A context belongs to the thread that created it. Several may exist at once
// (e.g. tests); each call makes its own context current first.
class GlContext {
public:
    // Auto tries EGL first and falls back to OSMesa. Returns null, with log
    // lines saying what each attempt reported, when nothing works.
    static std::unique_ptr<GlContext> createHeadless(int width = kDefaultScreenWidth, int height = kDefaultScreenHeight,
                                                     HeadlessBackend backend = HeadlessBackend::Auto,
                                                     GlApi api = GlApi::Core33);
    // Opens a window showing a width x height screen. windowScale <= 0 picks
    // the largest scale (at most 1) that fits the display. Null without a display.
    static std::unique_ptr<GlContext> createWindow(const std::string& title, int width = kDefaultScreenWidth,
                                                   int height = kDefaultScreenHeight, float windowScale = 0);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    bool headless() const;
    int width() const { return width_; }
    int height() const { return height_; }
    GlApi api() const { return api_; }
    // "egl-surfaceless", "egl-pbuffer", "osmesa" or "sdl".
    const std::string& backendName() const;
    // The GL_RENDERER string, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
    const std::string& rendererName() const { return renderer_; }

    // Makes this context current on the calling thread (cheap when it already is).
    bool makeCurrent();
    // Binds the screen-sized target and sets the viewport to all of it.
    void bindTarget();
    // Window: shows the target and swaps buffers. Headless: flushes.
    void present();
    // Blocks until every GL command issued so far has finished (benchmarks).
    void finish();
    // The target as last drawn (call before present()), bottom row first.
    Image readPixels();
    // readPixels() written as an upright PNG; false (logged) on failure.
    bool writePng(const std::string& path);

    // Window: a point in SDL window coordinates (origin top-left, y down) as a
    // screen point (origin bottom-left, y up); headless: y flipped only.
    Vec2 windowToScreen(Vec2 windowPoint) const;
    // Null for headless contexts; the input layer polls its events.
    SDL_Window* window() const;
    // Window only: wait for the display's refresh on present().
    void setVsync(bool on);

    const GlFunctions& gl() const { return *gl_; }

private:
    GlContext();
    bool init(std::unique_ptr<GlBackend> backend, int width, int height, GlApi api);

    std::unique_ptr<GlBackend> backend_;
    std::unique_ptr<GlFunctions> gl_;
    int width_ = 0, height_ = 0;
    GlApi api_ = GlApi::Core33;
    std::string renderer_;
    unsigned framebuffer_ = 0, colorBuffer_ = 0, depthBuffer_ = 0;
};

} // namespace sb
