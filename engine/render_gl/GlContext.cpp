/*
 * Creates an OpenGL context through one of several back ends, loads its entry points and builds
 * the off-screen framebuffer that window and headless drawing share. Both factory functions hand a
 * back end to init(), which must succeed before the object is used, because later methods
 * dereference backend_ and gl_ without checking them. Methods that issue GL commands go through
 * makeCurrent(), which compares the thread-local currentBackend with their own back end to skip
 * needless switches. A frame runs bindTarget(), the drawing itself, readPixels() if the image is
 * wanted, then present().
 */
#include "engine/render_gl/GlContext.h"

#include "engine/core/Log.h"
#include "engine/render_gl/GlBackend.h"
#include "engine/render_gl/GlFunctions.h"

#include <algorithm>
#include <cmath>

namespace sb {
namespace {

// The back end last made current on this thread, so per-frame makeCurrent()
// calls cost nothing when a single context is in use.
thread_local GlBackend* currentBackend = nullptr;

// The loader is a plain function pointer; the back end being loaded is
// handed over through this slot for the duration of GlFunctions::load.
thread_local const GlBackend* loadingBackend = nullptr;
// Works only while loadingBackend is set, which init() does just around gl_->load(); at other
// times the slot is null and would be dereferenced.
void* loadThroughBackend(const char* name) { return loadingBackend->procAddress(name); }

// The window's API: GL 3.3 core on the desktop, GLES 3.0 in the browser (WebGL 2).
constexpr GlApi kWindowApi = SB_GL_WINDOW_ES ? GlApi::Es30 : GlApi::Core33;

// The accepted range is 1 to 16384 inclusive. A size above zero keeps the divisions by width_ and
// height_ in present() and windowToScreen() defined, and the largest target needs 16384 * 16384 *
// 4 = 1 GiB per buffer.
bool validSize(int w, int h) { return w > 0 && h > 0 && w <= 16384 && h <= 16384; }

} // namespace

GlContext::GlContext() = default;

// Copes with a half-finished init(). GL names mean something only inside their own context, so
// they are deleted only once it is current; if loading failed, all three names are still 0 and no
// unloaded pointer is called.
GlContext::~GlContext() {
    if (backend_ && gl_ && makeCurrent()) {
        if (framebuffer_) gl_->glDeleteFramebuffers(1, &framebuffer_);
        if (colorBuffer_) gl_->glDeleteRenderbuffers(1, &colorBuffer_);
        if (depthBuffer_) gl_->glDeleteRenderbuffers(1, &depthBuffer_);
    }
    // The slot must be cleared before backend_ is destroyed: a later back end allocated at the
    // same address would otherwise look current already and never be bound.
    if (backend_ && currentBackend == backend_.get()) {
        backend_->release();
        currentBackend = nullptr;
    }
}

// An explicit choice tries just that back end. Auto tries EGL, and moves on to OSMesa if either
// the creation or init() fails.
std::unique_ptr<GlContext> GlContext::createHeadless(int width, int height, HeadlessBackend which, GlApi api) {
    if (!validSize(width, height)) {
        Log::error("headless GL: bad screen size " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    std::unique_ptr<GlContext> ctx(new GlContext());
    if (which != HeadlessBackend::OsMesa) {
        if (auto egl = createEglBackend(api); egl && ctx->init(std::move(egl), width, height, api)) return ctx;
    }
    if (which != HeadlessBackend::Egl) {
        // Reached with Auto after EGL has failed, or with OsMesa asked for directly; either way an
        // ES request ends here instead of silently getting a desktop context.
        if (api == GlApi::Es30) {
            Log::error("headless GL: OSMesa has no OpenGL ES contexts");
            return nullptr;
        }
        // A failed EGL init() may have left a back end, function table and GL names in the object,
        // so the second attempt starts from a fresh one.
        ctx.reset(new GlContext());
        if (auto osmesa = createOsMesaBackend(); osmesa && ctx->init(std::move(osmesa), width, height, api)) return ctx;
    }
    Log::error("headless GL: no off-screen context could be created");
    return nullptr;
}

// The scale goes to the SDL back end alone; the target keeps the full width x height, whatever
// size the window gets.
std::unique_ptr<GlContext> GlContext::createWindow(const std::string& title, int width, int height, float scale) {
    if (!validSize(width, height)) {
        Log::error("window: bad screen size " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    auto sdl = createSdlBackend(title, width, height, scale, kWindowApi);
    if (!sdl) return nullptr;
    std::unique_ptr<GlContext> ctx(new GlContext());
    if (!ctx->init(std::move(sdl), width, height, kWindowApi)) return nullptr;
    return ctx;
}

// The back end is stored before anything can fail, so the destructor cleans up after each early
// return. The order is fixed: the context must be current before functions are looked up, and the
// functions loaded before GL objects are made. After false, the object is only fit to be
// discarded.
bool GlContext::init(std::unique_ptr<GlBackend> backend, int width, int height, GlApi api) {
    backend_ = std::move(backend);
    if (!makeCurrent()) {
        Log::error("GL: cannot make the " + backend_->name() + " context current");
        return false;
    }
    gl_ = std::make_unique<GlFunctions>();
    loadingBackend = backend_.get();
    bool loaded = gl_->load(&loadThroughBackend);
    loadingBackend = nullptr;
    if (!loaded) return false;
    width_ = width;
    height_ = height;
    api_ = api;
    const auto* name = gl_->glGetString(GL_RENDERER);
    // glGetString returns null on error, and building a std::string from null is undefined, hence
    // the substitute text.
    renderer_ = name ? reinterpret_cast<const char*>(name) : "unknown";

    gl_->glGenRenderbuffers(1, &colorBuffer_);
    gl_->glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    gl_->glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl_->glGenRenderbuffers(1, &depthBuffer_);
    gl_->glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    gl_->glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    gl_->glGenFramebuffers(1, &framebuffer_);
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl_->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    // Depth and stencil live in one packed renderbuffer, so a single combined attachment serves
    // both.
    gl_->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    // Also catches sizes that pass validSize() but exceed the driver's renderbuffer limit: the
    // storage call then fails, leaving an attachment without storage and the framebuffer
    // incomplete.
    if (gl_->glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::error("GL: the " + std::to_string(width) + "x" + std::to_string(height) +
                   " render target is incomplete on " + renderer_);
        return false;
    }
    Log::info("GL: " + backend_->name() + " context on " + renderer_ + ", screen " + std::to_string(width) + "x" +
              std::to_string(height));
    return true;
}

bool GlContext::headless() const { return !backend_->hasWindow(); }
const std::string& GlContext::backendName() const { return backend_->name(); }
SDL_Window* GlContext::window() const { return backend_->window(); }
void GlContext::setVsync(bool on) { backend_->setVsync(on); }

// The shortcut relies on every context switch on this thread going through here; a context bound
// by other means would go unnoticed. The slot is set to this back end only after binding succeeds.
bool GlContext::makeCurrent() {
    if (currentBackend == backend_.get()) return true;
    // Contexts of different libraries do not know of each other: the one
    // leaving lets go before the next one binds.
    if (currentBackend) currentBackend->release();
    if (!backend_->makeCurrent()) return false;
    currentBackend = backend_.get();
    return true;
}

void GlContext::bindTarget() {
    makeCurrent();
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // The viewport is context state that present() changes to the window's size, so it has to be
    // set again for each frame.
    gl_->glViewport(0, 0, width_, height_);
}

void GlContext::present() {
    makeCurrent();
    if (!backend_->hasWindow()) {
        gl_->glFlush();
        return;
    }
    int dw = 0, dh = 0;
    backend_->drawableSize(dw, dh);
    // The smaller ratio makes the whole target fit. A 1080x1920 target in a 1600x900 drawable
    // gives min(1.48, 0.469) = 0.469, so w = 506, h = 900, x = 547 and y = 0, leaving bars left
    // and right.
    const float scale = std::min(dw / float(width_), dh / float(height_));
    const int w = int(std::lround(width_ * scale)), h = int(std::lround(height_ * scale));
    const int x = (dw - w) / 2, y = (dh - h) / 2;
    gl_->glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    gl_->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The scissor rectangle clips both glClear and glBlitFramebuffer, so one left over from
    // drawing would cut the picture and leave old pixels in the bars.
    gl_->glDisable(GL_SCISSOR_TEST);
    gl_->glViewport(0, 0, dw, dh);
    gl_->glClearColor(0, 0, 0, 1);
    gl_->glClear(GL_COLOR_BUFFER_BIT);
    // Only colour is copied, which is what permits GL_LINEAR; depth and stencil blits accept
    // GL_NEAREST alone. Source and destination both start at the bottom row, so nothing is
    // flipped.
    gl_->glBlitFramebuffer(0, 0, width_, height_, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    backend_->swap();
    // Makes the target the read and draw framebuffer again, so that later GL calls do not land in
    // the window. The viewport still has the window's size until bindTarget() runs.
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

void GlContext::finish() {
    if (makeCurrent()) gl_->glFinish();
}

// Returns the default-constructed image if the context cannot be made current.
Image GlContext::readPixels() {
    Image img;
    if (!makeCurrent()) return img;
    img.width = width_;
    img.height = height_;
    img.rgba.resize(size_t(width_) * height_ * 4);
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // Rows are then tightly packed whatever was set before. With an alignment of 8, a 3 pixel wide
    // row of 12 bytes would be padded to 16 and the read would overrun the vector.
    gl_->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_->glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    return img;
}

bool GlContext::writePng(const std::string& path) { return readPixels().writePng(path); }

// Inverts the letterboxing of present(), but from the window size instead of the drawable size, as
// the two can differ on high-density displays. With a 1080x1920 target in a 540x1200 window, scale
// is 0.5, ox 0 and oy 120, so (270, 120) becomes (540, 1920), the middle of the top edge. Points
// in the bars fall outside the screen's range and are not clamped.
Vec2 GlContext::windowToScreen(Vec2 p) const {
    if (!backend_->hasWindow()) return {p.x, float(height_) - p.y};
    int ww = 0, wh = 0;
    backend_->windowSize(ww, wh);
    const float scale = std::min(ww / float(width_), wh / float(height_));
    // A window with a zero side would cause a division by zero below; the negated test also
    // catches NaN.
    if (!(scale > 0)) return {p.x, float(height_) - p.y};
    const float ox = (ww - width_ * scale) * 0.5f, oy = (wh - height_ * scale) * 0.5f;
    return {(p.x - ox) / scale, float(height_) - (p.y - oy) / scale};
}

} // namespace sb
