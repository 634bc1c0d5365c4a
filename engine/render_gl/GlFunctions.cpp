/*
 * Fills the table of GL entry points by asking the supplied loader for each listed name, and fails
 * if one of them is absent.
 */
#include "engine/render_gl/GlFunctions.h"

#include "engine/core/Log.h"

#include <string>

namespace sb {

bool GlFunctions::load(Loader loader) {
    const char* missing = nullptr;
#define SB_GL_LOAD(type, name)                                                                                         \
    name = reinterpret_cast<type>(loader(#name));                                                                      \
    if (!name && !missing) missing = #name;
    // The lookup continues past a miss, so after false the table is partly filled and must not be
    // used for drawing.
    SB_GL_FUNCTION_LIST(SB_GL_LOAD)
#undef SB_GL_LOAD
    if (missing) {
        Log::error(std::string("OpenGL: the context does not provide ") + missing);
        return false;
    }
    return true;
}

} // namespace sb
