// Internal to the GL back end: the GLSL of the renderer's two programs. One
// body per stage serves desktop GL 3.3 core and OpenGL ES 3.0 alike; only the
// version line (and the ES default precision) differs.
#pragma once

#include "engine/render_gl/GlContext.h"

#include <string>

namespace sb {

enum class ShaderProgramKind {
    Mesh, // lit or unlit meshes with a base colour, texture and emission
    Quad, // coloured, textured or distance-field-text quads: particles, lines, texts, interface
};
enum class ShaderStage { Vertex, Fragment };

std::string shaderSource(ShaderProgramKind kind, ShaderStage stage, GlApi api);

} // namespace sb
