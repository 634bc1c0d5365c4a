/*
 * Holds the GLSL bodies of the mesh and quad programs and joins the one asked for to a version
 * header. The bodies carry no #version line, which lets the same text serve both APIs. Each vertex
 * stage's outputs match its fragment stage's inputs by name and type, so the two must change
 * together.
 */
#include "engine/render_gl/ShaderSources.h"

namespace sb {
namespace {

// Normals may leave this stage at any length; the fragment stage normalises them after
// interpolation. A uv of 0.5 with scale 2 and offset 0.25 samples at 1.25.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uWorld;
uniform mat3 uNormalMatrix;
uniform vec4 uUvTransform; // xy scale, zw offset
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = uViewProj * (uWorld * vec4(aPosition, 1.0));
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    vColor = aColor;
}
)";

// A surface turned away from the light has facing 0 and keeps only the ambient part. Emission is
// added after lighting, so it shows in the dark too.
constexpr const char* kMeshFragment = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform int uLit;
uniform vec3 uToLight;    // unit vector towards the light
uniform vec3 uLightColor; // colour times intensity
uniform vec3 uAmbient;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 base = uColor * vColor * texture(uTexture, vUv);
    vec3 rgb = base.rgb;
    if (uLit != 0) {
        float facing = max(dot(normalize(vNormal), uToLight), 0.0);
        rgb = base.rgb * (uAmbient + uLightColor * facing);
    }
    fragColor = vec4(rgb + uEmission, base.a);
}
)";

// Locations 0 to 3 follow the field order of QuadVertex, so a change to one needs the other.
constexpr const char* kQuadVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out float vMode;
void main() {
    gl_Position = uViewProj * vec4(aPosition, 1.0);
    vUv = aUv;
    vColor = aColor;
    vMode = aMode;
}
)";

// Mode 0: colour times texture. Mode 1: a glyph's distance field in the red
// channel, 0.5 on the outline; the edge is smoothed over about one screen
// pixel whatever the text size.
constexpr const char* kQuadFragment = R"(
in vec2 vUv;
in vec4 vColor;
in float vMode;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTexture, vUv);
    if (vMode < 0.5) {
        fragColor = vColor * t;
    } else {
        float d = t.r;
        float w = max(fwidth(d) * 0.7, 0.001);
        float coverage = smoothstep(0.5 - w, 0.5 + w, d);
        fragColor = vec4(vColor.rgb, vColor.a * coverage);
    }
}
)";

} // namespace

std::string shaderSource(ShaderProgramKind kind, ShaderStage stage, GlApi api) {
    // GLSL wants the version line first, so this precedes the body. ES fragment shaders have no
    // default float precision, hence the extra line there.
    std::string src = api == GlApi::Es30 ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
    if (kind == ShaderProgramKind::Mesh) src += stage == ShaderStage::Vertex ? kMeshVertex : kMeshFragment;
    else src += stage == ShaderStage::Vertex ? kQuadVertex : kQuadFragment;
    return src;
}

} // namespace sb
