// Internal to the GL back end: one way of getting a GL context (EGL, OSMesa,
// SDL window). GlContext owns one and adds the render target on top.
#pragma once

#include "engine/render_gl/GlContext.h"

#include <memory>
#include <string>

namespace sb {

class GlBackend {
public:
    virtual ~GlBackend() = default;
    virtual const std::string& name() const = 0;
    virtual bool makeCurrent() = 0;
    // Leaves no context of this back end current on the calling thread.
    virtual void release() = 0;
    virtual void* procAddress(const char* name) const = 0;
    // Window back ends: the default framebuffer's size in pixels and the swap.
    virtual bool hasWindow() const { return false; }
    virtual void drawableSize(int& w, int& h) const { w = h = 0; }
    virtual void windowSize(int& w, int& h) const { w = h = 0; }
    virtual void swap() {}
    virtual void setVsync(bool) {}
    virtual SDL_Window* window() const { return nullptr; }
};

// Each returns null, after logging why, when its library cannot give a context.
std::unique_ptr<GlBackend> createEglBackend(GlApi api);
std::unique_ptr<GlBackend> createOsMesaBackend();
std::unique_ptr<GlBackend> createSdlBackend(const std::string& title, int width, int height, float scale, GlApi api);

} // namespace sb
