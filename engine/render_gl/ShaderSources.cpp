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

constexpr const char* kQuadVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
layout(location = 4) in vec4 aOutlineColor;
layout(location = 5) in float aOutline;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out float vMode;
out vec4 vOutlineColor;
out float vOutline;
void main() {
    gl_Position = uViewProj * vec4(aPosition, 1.0);
    vUv = aUv;
    vColor = aColor;
    vMode = aMode;
    vOutlineColor = aOutlineColor;
    vOutline = aOutline;
}
)";

// Mode 0: colour times texture. Mode 1: a glyph's distance field in the red
// channel, 0.5 on the glyph's edge; the edge is smoothed over about one screen
// pixel whatever the text size. An outline is the band of the same field
// between the edge and vOutline further out, in the outline colour, under the
// glyph: one pass, so letters keep one clean contour at any width.
constexpr const char* kQuadFragment = R"(
in vec2 vUv;
in vec4 vColor;
in float vMode;
in vec4 vOutlineColor;
in float vOutline;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTexture, vUv);
    if (vMode < 0.5) {
        fragColor = vColor * t;
    } else {
        float d = t.r;
        float w = max(fwidth(d) * 0.7, 0.001);
        float fill = vColor.a * smoothstep(0.5 - w, 0.5 + w, d);
        float edge = 0.5 - vOutline;
        float ring = vOutline > 0.0 ? vOutlineColor.a * smoothstep(edge - w, edge + w, d) : 0.0;
        float a = fill + ring * (1.0 - fill);
        vec3 rgb = a > 0.0 ? (vColor.rgb * fill + vOutlineColor.rgb * ring * (1.0 - fill)) / a : vColor.rgb;
        fragColor = vec4(rgb, a);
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
