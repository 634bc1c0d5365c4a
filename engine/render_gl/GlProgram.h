// Internal to the GL back end: one linked shader program.
#pragma once

#include "engine/render_gl/GlFunctions.h"
#include "engine/render_gl/ShaderSources.h"

#include <string>

namespace sb {

class GlProgram {
public:
    explicit GlProgram(const GlFunctions& gl) : gl_(gl) {}
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; false with the compiler's log in one error line.
    bool build(ShaderProgramKind kind, GlApi api);
    bool valid() const { return program_ != 0; }
    void use() const { gl_.glUseProgram(program_); }
    // -1 when the program has no such active uniform.
    GLint uniform(const char* name) const { return gl_.glGetUniformLocation(program_, name); }

private:
    GLuint compile(GLenum stage, const std::string& source, const char* label);

    const GlFunctions& gl_;
    GLuint program_ = 0;
};

} // namespace sb
