// Sanitizer builds of the tests: keeps Mesa's software driver mapped for the whole
// run. EGL and OSMesa load it when a context is made and unload it when the last
// one goes; what Mesa still holds then is reachable only from the unloaded
// driver's own data, so the leak checker reports it at exit, in a module it can no
// longer even name. Kept loaded, those blocks stay reachable and the leak check
// reports what our code leaks, nothing of Mesa's.
#include <dlfcn.h>

namespace {

[[maybe_unused]] const bool kKept = [] {
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                             "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"})
        if (dlopen(path, RTLD_LAZY | RTLD_NODELETE | RTLD_GLOBAL)) return true;
    return false;
}();

} // namespace
