// OSMesa: Mesa's software rasteriser drawing into memory, for machines where
// EGL cannot give a context. We draw into our own framebuffer object, so the
// buffer OSMesa itself wants is only a token.
#include "engine/core/Log.h"
#include "engine/render_gl/GlBackend.h"

#include <GL/osmesa.h>

#include <vector>

namespace sb {
namespace {

class OsMesaBackend final : public GlBackend {
public:
    // The context is released before it is destroyed, and buffer_ is freed only after this body,
    // so the context never outlives its memory.
    ~OsMesaBackend() override {
        if (context_) {
            release();
            OSMesaDestroyContext(context_);
        }
    }

    bool create() {
        // A zero-terminated list of name and value pairs.
        const int attribs[] = {OSMESA_FORMAT,
                               OSMESA_RGBA,
                               OSMESA_DEPTH_BITS,
                               24,
                               OSMESA_PROFILE,
                               OSMESA_CORE_PROFILE,
                               OSMESA_CONTEXT_MAJOR_VERSION,
                               3,
                               OSMESA_CONTEXT_MINOR_VERSION,
                               3,
                               0};
        context_ = OSMesaCreateContextAttribs(attribs, nullptr);
        if (!context_) {
            Log::warning("OSMesa: cannot create a GL 3.3 core context");
            return false;
        }
        // 16 * 16 pixels of 4 bytes make 1024 bytes. It must be filled before makeCurrent(), which
        // hands its address to OSMesa, and must not be resized while the context is in use.
        buffer_.assign(kSide * kSide * 4, 0);
        if (!makeCurrent()) {
            Log::warning("OSMesa: cannot make the context current");
            return false;
        }
        return true;
    }

    const std::string& name() const override { return name_; }
    bool makeCurrent() override {
        return OSMesaMakeCurrent(context_, buffer_.data(), GL_UNSIGNED_BYTE, kSide, kSide) == GL_TRUE;
    }
    // Does nothing when another OSMesa context is current, so destroying one back end does not
    // unbind another.
    void release() override {
        if (OSMesaGetCurrentContext() == context_) OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
    }
    void* procAddress(const char* fn) const override { return reinterpret_cast<void*>(OSMesaGetProcAddress(fn)); }

private:
    static constexpr int kSide = 16;
    std::string name_ = "osmesa";
    OSMesaContext context_ = nullptr;
    std::vector<unsigned char> buffer_;
};

} // namespace

// A failed create() has already logged the reason; the half-built back end is destroyed on return.
std::unique_ptr<GlBackend> createOsMesaBackend() {
    auto backend = std::make_unique<OsMesaBackend>();
    if (!backend->create()) return nullptr;
    return backend;
}

} // namespace sb
