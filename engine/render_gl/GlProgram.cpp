/*
 * Compiles a vertex and a fragment shader from the built-in sources and links them into one
 * program. build() sends both stages through compile(), and either step reports a failure with the
 * driver's own log. The program already held is replaced only once the new one has linked, so a
 * failed rebuild leaves it usable.
 */
#include "engine/render_gl/GlProgram.h"

#include "engine/core/Log.h"

#include <string>
#include <vector>

namespace sb {

namespace {

// The info log of a shader or a program, read with its kind's pair of calls.
std::string infoLog(GLuint id, PFNGLGETSHADERIVPROC getParameter, PFNGLGETSHADERINFOLOGPROC getLog) {
    GLint length = 0;
    getParameter(id, GL_INFO_LOG_LENGTH, &length);
    // GL_INFO_LOG_LENGTH is 0 when there is no log; one zeroed char still makes a valid empty
    // string.
    std::vector<char> log(size_t(length > 1 ? length : 1), '\0');
    getLog(id, GLsizei(log.size()), nullptr, log.data());
    return log.data();
}

} // namespace

GlProgram::~GlProgram() {
    if (program_) gl_.glDeleteProgram(program_);
}

GLuint GlProgram::compile(GLenum stage, const std::string& source, const char* label) {
    GLuint shader = gl_.glCreateShader(stage);
    const char* text = source.c_str();
    gl_.glShaderSource(shader, 1, &text, nullptr);
    gl_.glCompileShader(shader);
    GLint ok = 0;
    gl_.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        Log::error(std::string("GL: the ") + label +
                   " shader does not compile: " + infoLog(shader, gl_.glGetShaderiv, gl_.glGetShaderInfoLog));
        gl_.glDeleteShader(shader);
        return 0;
    }
    return shader;
}

bool GlProgram::build(ShaderProgramKind kind, GlApi api) {
    const char* label = kind == ShaderProgramKind::Mesh ? "mesh" : "quad";
    std::string vsLabel = std::string(label) + " vertex", fsLabel = std::string(label) + " fragment";
    GLuint vs = compile(GL_VERTEX_SHADER, shaderSource(kind, ShaderStage::Vertex, api), vsLabel.c_str());
    GLuint fs = compile(GL_FRAGMENT_SHADER, shaderSource(kind, ShaderStage::Fragment, api), fsLabel.c_str());
    // Tested only after both stages have compiled, so one build reports the errors of both.
    if (!vs || !fs) {
        if (vs) gl_.glDeleteShader(vs);
        if (fs) gl_.glDeleteShader(fs);
        return false;
    }
    GLuint program = gl_.glCreateProgram();
    gl_.glAttachShader(program, vs);
    gl_.glAttachShader(program, fs);
    gl_.glLinkProgram(program);
    // An attached shader is only marked for deletion here; GL frees it together with the program,
    // on the failure path too.
    gl_.glDeleteShader(vs);
    gl_.glDeleteShader(fs);
    GLint ok = 0;
    gl_.glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        Log::error(std::string("GL: the ") + label +
                   " program does not link: " + infoLog(program, gl_.glGetProgramiv, gl_.glGetProgramInfoLog));
        gl_.glDeleteProgram(program);
        return false;
    }
    // Uniform locations belong to one linked program, so they must be looked up again after a
    // rebuild.
    if (program_) gl_.glDeleteProgram(program_);
    program_ = program;
    return true;
}

} // namespace sb
