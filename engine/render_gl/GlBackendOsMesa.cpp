// OSMesa: Mesa's software rasteriser drawing into memory, for machines where
// EGL cannot give a context. We draw into our own framebuffer object, so the
// buffer OSMesa itself wants is only a token.
//
// The library is opened the first time a context is asked for, not linked: it
// brings LLVM with it (tens of megabytes, tens of milliseconds to map), which a
// run that never draws has no use for. It stays open once opened.
#include "engine/core/Log.h"
#include "engine/render_gl/GlBackend.h"

#include <GL/osmesa.h>
#include <dlfcn.h>

#include <string>
#include <type_traits>
#include <vector>

namespace sb {
namespace {

struct OsMesaLibrary {
    decltype(&::OSMesaCreateContextAttribs) createContextAttribs = nullptr;
    decltype(&::OSMesaDestroyContext) destroyContext = nullptr;
    decltype(&::OSMesaMakeCurrent) makeCurrent = nullptr;
    decltype(&::OSMesaGetCurrentContext) getCurrentContext = nullptr;
    decltype(&::OSMesaGetProcAddress) getProcAddress = nullptr;
    bool loaded = false;
};

// Null, after one warning, when the library or one of its entry points is missing.
const OsMesaLibrary* osMesa() {
    static const OsMesaLibrary lib = [] {
        OsMesaLibrary l;
        void* handle = nullptr;
        for (const char* name : {"libOSMesa.so.8", "libOSMesa.so"})
            if ((handle = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
        if (!handle) {
            const char* why = dlerror();
            Log::warning(std::string("OSMesa: cannot open the library (") + (why ? why : "not found") + ")");
            return l;
        }
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
            return fn != nullptr;
        };
        l.loaded = get(l.createContextAttribs, "OSMesaCreateContextAttribs") &&
                   get(l.destroyContext, "OSMesaDestroyContext") && get(l.makeCurrent, "OSMesaMakeCurrent") &&
                   get(l.getCurrentContext, "OSMesaGetCurrentContext") && get(l.getProcAddress, "OSMesaGetProcAddress");
        if (!l.loaded) Log::warning("OSMesa: the library lacks an entry point this program needs");
        return l;
    }();
    return lib.loaded ? &lib : nullptr;
}

class OsMesaBackend final : public GlBackend {
public:
    ~OsMesaBackend() override {
        if (context_) {
            release();
            lib_->destroyContext(context_);
        }
    }

    bool create() {
        lib_ = osMesa();
        if (!lib_) return false;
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
        context_ = lib_->createContextAttribs(attribs, nullptr);
        if (!context_) {
            Log::warning("OSMesa: cannot create a GL 3.3 core context");
            return false;
        }
        buffer_.assign(kSide * kSide * 4, 0);
        if (!makeCurrent()) {
            Log::warning("OSMesa: cannot make the context current");
            return false;
        }
        return true;
    }

    const std::string& name() const override { return name_; }
    bool makeCurrent() override {
        return lib_->makeCurrent(context_, buffer_.data(), GL_UNSIGNED_BYTE, kSide, kSide) == GL_TRUE;
    }
    void release() override {
        if (lib_->getCurrentContext() == context_) lib_->makeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
    }
    void* procAddress(const char* fn) const override { return reinterpret_cast<void*>(lib_->getProcAddress(fn)); }

private:
    static constexpr int kSide = 16;
    std::string name_ = "osmesa";
    const OsMesaLibrary* lib_ = nullptr;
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
