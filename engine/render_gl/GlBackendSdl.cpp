// A window through SDL2: a GL 3.3 core context on the desktop, GLES 3.0 (WebGL 2)
// on the browser's canvas.
#include "engine/core/Log.h"
#include "engine/render_gl/GlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace sb {
namespace {

class SdlBackend final : public GlBackend {
public:
    // Undoes create() in reverse order and tests each step, so it also serves when create()
    // stopped early. The window goes after its context, and the video subsystem last.
    ~SdlBackend() override {
        if (context_) {
            release();
            SDL_GL_DeleteContext(context_);
        }
        if (window_) SDL_DestroyWindow(window_);
        if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool create(const std::string& title, int width, int height, float scale, GlApi api) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Log::error(std::string("window: SDL video cannot start: ") + SDL_GetError());
            return false;
        }
        videoStarted_ = true;
        // A scale of zero, below zero or NaN asks for an automatic one.
        if (!(scale > 0)) {
            // Largest scale up to 1 that leaves the screen inside the usable desktop.
            scale = 1;
            SDL_Rect usable;
            // The factor 0.95 leaves a margin around the window. For 2560 x 1440 on a usable area
            // of 1920 x 1040 the ratios are 0.7125 and about 0.686; the smaller wins and the
            // window becomes 1756 x 988. If the bounds cannot be read, the scale stays 1.
            if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
                scale = std::min({1.0f, 0.95f * usable.w / float(width), 0.95f * usable.h / float(height)});
        }
        const bool es = api == GlApi::Es30;
        // SDL reads these attributes when the window and context are created, so they must be set
        // before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        // Rounding a small size could give 0, so each side is kept to at least one pixel.
        int ww = std::max(1, int(std::lround(width * scale)));
        int wh = std::max(1, int(std::lround(height * scale)));
        // With high DPI allowed the drawable can have more pixels than the window size, so use
        // drawableSize() for pixels and windowSize() for window units.
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) {
            Log::error(std::string("window: cannot open: ") + SDL_GetError());
            return false;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            Log::error(std::string("window: no ") + (es ? "GLES 3.0" : "GL 3.3 core") + " context: " + SDL_GetError());
            return false;
        }
        // Vsync starts on; it acts on the current context, which SDL_GL_CreateContext has just
        // made this one.
        SDL_GL_SetSwapInterval(1);
        return true;
    }

    const std::string& name() const override { return name_; }
    bool makeCurrent() override { return SDL_GL_MakeCurrent(window_, context_) == 0; }
    void release() override {
        // Only this back end's own context is let go; one made current by someone else stays.
        if (SDL_GL_GetCurrentContext() == context_) SDL_GL_MakeCurrent(window_, nullptr);
    }
    void* procAddress(const char* fn) const override { return SDL_GL_GetProcAddress(fn); }
    bool hasWindow() const override { return true; }
    void drawableSize(int& w, int& h) const override { SDL_GL_GetDrawableSize(window_, &w, &h); }
    void windowSize(int& w, int& h) const override { SDL_GetWindowSize(window_, &w, &h); }
    void swap() override { SDL_GL_SwapWindow(window_); }
    void setVsync(bool on) override { SDL_GL_SetSwapInterval(on ? 1 : 0); }
    SDL_Window* window() const override { return window_; }

private:
    std::string name_ = "sdl";
    bool videoStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

} // namespace

// Returns null once create() has logged its error, and the destructor then undoes the steps that
// had succeeded.
std::unique_ptr<GlBackend> createSdlBackend(const std::string& title, int width, int height, float scale, GlApi api) {
    auto backend = std::make_unique<SdlBackend>();
    if (!backend->create(title, width, height, scale, api)) return nullptr;
    return backend;
}

} // namespace sb
