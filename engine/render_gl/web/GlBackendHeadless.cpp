// The browser has one GL context, the page's canvas: none of the desktop's
// off-screen kinds (EGL, OSMesa) exist there.
#include "engine/core/Log.h"
#include "engine/render_gl/GlBackend.h"

namespace sb {

std::unique_ptr<GlBackend> createEglBackend(GlApi) {
    Log::error("headless GL: no EGL in the browser");
    return nullptr;
}

std::unique_ptr<GlBackend> createOsMesaBackend() {
    Log::error("headless GL: no OSMesa in the browser");
    return nullptr;
}

} // namespace sb
