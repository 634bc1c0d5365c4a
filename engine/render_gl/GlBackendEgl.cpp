// EGL contexts without a window: Mesa's surfaceless platform first (no display
// server, no device node needed with llvmpipe), then the default display with
// a pbuffer for drivers that lack it.
#include "engine/core/Log.h"
#include "engine/render_gl/GlBackend.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace sb {
namespace {

// Call it right after the failed EGL call: eglGetError reports the latest call on this thread and
// resets the stored code.
std::string eglErrorText(const char* what) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04X)", what, unsigned(eglGetError()));
    return buf;
}

// Matches whole names in a space-separated list. Looking for "EGL_KHR_image" in
// "EGL_KHR_image_base EGL_KHR_image", the first hit is refused because '_' follows it, and the
// second is accepted at the end of the string. A null list, which a failed query returns, counts
// as having no extensions.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// A display is one per process and platform: terminating it would break every
// other context on it, so it is only terminated when its last user goes.
std::mutex displayMutex;
// Number of back ends per display handle, guarded by displayMutex.
std::map<EGLDisplay, int> displayUsers;

void acquireDisplay(EGLDisplay d) {
    std::lock_guard lock(displayMutex);
    ++displayUsers[d];
}

// Must be called once for each acquireDisplay(). With two back ends on a display the count goes
// from 2 to 1 and the display stays up; the next call reaches 0 and terminates it.
void releaseDisplay(EGLDisplay d) {
    std::lock_guard lock(displayMutex);
    if (--displayUsers[d] == 0) {
        displayUsers.erase(d);
        eglTerminate(d);
    }
}

class EglBackend final : public GlBackend {
public:
    // Also cleans up after a create() that stopped halfway, since each handle is tested first. The
    // context is let go before it is destroyed, because EGL postpones destroying one that is still
    // current. The display comes last, as the context and surface belong to it.
    ~EglBackend() override {
        if (display_ == EGL_NO_DISPLAY) return;
        release();
        if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
        releaseDisplay(display_);
    }

    // Builds a context on `display` (already initialised); a pbuffer is made
    // when `needSurface` is set.
    bool create(EGLDisplay display, GlApi api, bool needSurface, const char* name) {
        display_ = display;
        // Counted before the first step that can fail, so that the destructor's releaseDisplay()
        // has a matching entry on every failure path.
        acquireDisplay(display);
        name_ = name;
        const bool es = api == GlApi::Es30;
        // Kept for later calls, as makeCurrent() and release() must bind the same API again.
        api_ = es ? EGL_OPENGL_ES_API : EGL_OPENGL_API;
        if (!eglBindAPI(api_)) {
            Log::warning("EGL: " + eglErrorText("eglBindAPI"));
            return false;
        }
        // The sizes are lower bounds in EGL, so the config chosen may have more bits. The pbuffer
        // bit is asked for even when no surface will be made.
        const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                        EGL_PBUFFER_BIT,
                                        EGL_RENDERABLE_TYPE,
                                        es ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT,
                                        EGL_RED_SIZE,
                                        8,
                                        EGL_GREEN_SIZE,
                                        8,
                                        EGL_BLUE_SIZE,
                                        8,
                                        EGL_ALPHA_SIZE,
                                        8,
                                        EGL_DEPTH_SIZE,
                                        24,
                                        EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
            Log::warning("EGL: no RGBA8 + depth config for " + name_);
            return false;
        }
        const EGLint coreAttribs[] = {
            EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
        const EGLint esAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
        context_ = eglCreateContext(display, config, EGL_NO_CONTEXT, es ? esAttribs : coreAttribs);
        if (context_ == EGL_NO_CONTEXT) {
            Log::warning("EGL: " + eglErrorText("eglCreateContext"));
            return false;
        }
        if (needSurface) {
            // This small surface only gives the context something to be current on.
            const EGLint pbufferAttribs[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
            surface_ = eglCreatePbufferSurface(display, config, pbufferAttribs);
            if (surface_ == EGL_NO_SURFACE) {
                Log::warning("EGL: " + eglErrorText("eglCreatePbufferSurface"));
                return false;
            }
        }
        // Success leaves the new context current on the calling thread.
        if (!makeCurrent()) {
            Log::warning("EGL: " + eglErrorText("eglMakeCurrent"));
            return false;
        }
        return true;
    }

    const std::string& name() const override { return name_; }
    bool makeCurrent() override {
        // The bound API is per thread; a context of the other API may have been used here.
        if (!eglBindAPI(api_)) return false;
        // The EGL dispatcher skips a make-current of the context it believes is
        // already current, even when another library (OSMesa, an ES context)
        // has since taken over GL dispatch; letting go first forces the rebind.
        if (eglGetCurrentContext() == context_)
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        // Without a pbuffer surface_ is EGL_NO_SURFACE, which the display accepts only with
        // EGL_KHR_surfaceless_context; createEglBackend() checks for that.
        return eglMakeCurrent(display_, surface_, surface_, context_) == EGL_TRUE;
    }
    // Lets go only if this context is the current one, so another back end's context is left in
    // place. The API is bound first because eglGetCurrentContext answers for the bound API.
    void release() override {
        if (!eglBindAPI(api_)) return;
        if (eglGetCurrentContext() == context_)
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    void* procAddress(const char* fn) const override { return reinterpret_cast<void*>(eglGetProcAddress(fn)); }

private:
    std::string name_;
    EGLenum api_ = EGL_OPENGL_API;
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    EGLSurface surface_ = EGL_NO_SURFACE;
};

// Gives back the display ready for use, or EGL_NO_DISPLAY after logging, so callers have one value
// to test. Initialising a display that is already initialised is allowed in EGL and does no harm
// to its other users.
EGLDisplay initialise(EGLDisplay d, const char* what) {
    if (d == EGL_NO_DISPLAY) {
        Log::warning(std::string("EGL: no ") + what + " display");
        return EGL_NO_DISPLAY;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(d, &major, &minor)) {
        Log::warning(std::string("EGL: ") + what + ": " + eglErrorText("eglInitialize"));
        return EGL_NO_DISPLAY;
    }
    return d;
}

} // namespace

// Tries the surfaceless platform, then the default display, and returns the first back end whose
// create() succeeds, with its context current. Null means that both ways failed.
std::unique_ptr<GlBackend> createEglBackend(GlApi api) {
    // Asking without a display gives the client extensions, known before any display is opened.
    // Where EGL does not support this the result is null, which hasExtension() takes as an empty
    // list.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay && hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay d =
            initialise(getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr), "surfaceless");
        if (d != EGL_NO_DISPLAY) {
            const char* ext = eglQueryString(d, EGL_EXTENSIONS);
            auto backend = std::make_unique<EglBackend>();
            // A pbuffer is requested only if the display cannot make a context current without a
            // surface. When create() fails, the back end is destroyed at the end of this block and
            // gives up its display before the default one is tried.
            if (backend->create(d, api, !hasExtension(ext, "EGL_KHR_surfaceless_context"), "egl-surfaceless"))
                return backend;
        }
    }
    EGLDisplay d = initialise(eglGetDisplay(EGL_DEFAULT_DISPLAY), "default");
    if (d != EGL_NO_DISPLAY) {
        auto backend = std::make_unique<EglBackend>();
        // The default display gets a pbuffer without asking for the surfaceless extension.
        if (backend->create(d, api, true, "egl-pbuffer")) return backend;
    }
    return nullptr;
}

} // namespace sb
