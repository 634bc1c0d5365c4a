// One frame's draw list, neutral of any graphics API. The scene side (mesh
// renderers, cameras, particle systems, the interface canvas, the immediate
// GUI) fills it each frame; the GL renderer draws it. Lists keep their
// capacity across reset(), so a steady frame refills them without allocating.
//
// Order on screen: world (opaque meshes, lines, see-through meshes back to
// front, particles back to front, world texts), then the interface items in
// list order, then the overlay particles (seen through the world camera, back
// to front, over every panel and its dimming), then the immediate-mode GUI
// labels on top of everything.
#pragma once

#include "engine/core/Math.h"
#include "engine/draw/MeshData.h"
#include "engine/draw/TextureRegistry.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

// The eye, placed by a world transform in our left-handed world (it looks
// along its rotated +Z, its up is the rotated +Y). Scale plays no part.
struct RenderCamera {
    Vec3 position{0, 0, -10};
    Quat rotation;
    bool orthographic = false;
    float fieldOfView = 60;     // vertical, degrees (perspective)
    float orthographicSize = 5; // half the view height, world units (orthographic)
    float nearClip = 0.3f;      // world units in front of the camera
    float farClip = 1000;

    // World -> view space (still left-handed, +Z in front of the camera).
    Mat4 viewMatrix() const;
    // View space -> OpenGL clip space for a target of the given width / height.
    Mat4 projectionMatrix(float aspect) const;
    // A world point as a screen point: x, y in pixels from the bottom-left of a
    // width x height target, z the depth in world units along the view axis.
    Vec3 worldToScreen(Vec3 world, float width, float height) const;
};

// The one directional light of a frame, plus the ambient term.
struct DirectionalLight {
    Vec3 direction{0, -1, 0.5f}; // the way the light travels, world space
    ColorRgba color{1, 1, 1, 1};
    float intensity = 1;
    ColorRgba ambient{0.2f, 0.2f, 0.2f, 1};
};

struct RenderMaterial {
    ColorRgba color{1, 1, 1, 1};    // base colour; alpha is the opacity when see-through
    ColorRgba emission{0, 0, 0, 1}; // added after lighting, times emissionStrength
    float emissionStrength = 0;
    bool transparent = false;       // see-through: blended, drawn after opaque, back to front
    bool lit = true;                // false: base colour as is, no light or ambient
    TextureId texture = kNoTexture; // multiplies the base colour
    Vec2 textureScale{1, 1};        // uv' = uv * scale + offset
    Vec2 textureOffset{0, 0};
};

// A mesh to draw. The renderer keeps the mesh uploaded between frames, keyed
// by the MeshData address: bump `meshVersion` whenever the data changes so it
// is sent again. The MeshData must stay alive until the draw call returns.
struct MeshDraw {
    const MeshData* mesh = nullptr;
    uint32_t meshVersion = 0;
    int subMesh = -1; // -1: every sub-mesh with this material
    Mat4 world;       // local -> world
    RenderMaterial material;
};

// A range of characters stored in the frame's text pool.
struct TextSpan {
    uint32_t offset = 0;
    uint32_t length = 0;
};

// A polyline of frame.linePoints[firstPoint .. firstPoint + pointCount), drawn
// as a camera-facing ribbon `width` world units wide, unlit.
struct LineStrip {
    uint32_t firstPoint = 0;
    uint32_t pointCount = 0;
    float width = 0.1f;
    ColorRgba color{1, 1, 1, 1};
};

// A camera-facing square particle, unlit and blended.
struct ParticleQuad {
    Vec3 position;
    float size = 1; // edge length, world units
    ColorRgba color{1, 1, 1, 1};
    float rotation = 0; // degrees, counter-clockwise as seen by the camera
    TextureId texture = kNoTexture;
};

enum class TextAlignH { Left, Center, Right };
enum class TextAlignV { Top, Middle, Bottom };

// Text in the world, centred on `position` and facing the camera.
struct WorldText {
    Vec3 position;
    TextSpan text;
    float size = 1; // em height, world units
    ColorRgba color{1, 1, 1, 1};
    bool bold = false;
};

// A rectangle in screen pixels: origin bottom-left, y up.
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    float right() const { return x + width; }
    float top() const { return y + height; }
    bool operator==(const ScreenRect&) const = default;
};

enum class UiKind { Rect, Image, Text };
enum class FillMethod { Horizontal, Vertical, Radial };
// Where filling starts: Left/Right for horizontal, Bottom/Top for vertical,
// and the direction from the centre of the first edge swept for radial.
enum class FillOrigin { Bottom, Right, Top, Left };

// One interface item, in screen pixels. Fields after the common block apply
// to the kinds named in their comment; the rest are ignored.
struct UiDraw {
    UiKind kind = UiKind::Rect;
    ScreenRect rect;
    ColorRgba color{1, 1, 1, 1};
    float rotation = 0;     // degrees, counter-clockwise about the pivot
    Vec2 pivot{0.5f, 0.5f}; // in the rect, 0..1 from its bottom-left
    bool clip = false;      // true: nothing outside clipRect is drawn (masks)
    ScreenRect clipRect;

    // Image
    TextureId texture = kNoTexture;
    ScreenRect uvRect{0, 0, 1, 1}; // the sprite's part of the texture, 0..1, v up
    float fill = 1;                // 0..1 of the image shown
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::Left;
    bool fillClockwise = true; // radial only

    // Text
    TextSpan text;
    float fontSize = 32; // em size, pixels
    TextAlignH alignH = TextAlignH::Left;
    TextAlignV alignV = TextAlignV::Top;
    bool wrap = false; // break lines at spaces to fit the rect's width
    bool bold = false;
    float lineSpacing = 1; // times the font's line height
    ColorRgba outlineColor{0, 0, 0, 0};
    float outline = 0; // outline width, pixels; 0 draws none
};

// An immediate-mode GUI label: its first line's top-left corner at `point`.
struct GuiLabel {
    Vec2 point;
    TextSpan text;
    float fontSize = 24;
    ColorRgba color{1, 1, 1, 1};
};

class RenderFrame {
public:
    RenderCamera camera;
    ColorRgba clearColor{0.19f, 0.3f, 0.47f, 1};
    bool clearBackground = true; // false: keep the target's colour, clear depth only
    DirectionalLight light;

    std::vector<MeshDraw> meshes;
    std::vector<LineStrip> lines;
    std::vector<Vec3> linePoints;
    std::vector<ParticleQuad> particles;
    std::vector<ParticleQuad> overlayParticles; // drawn after the interface, not hidden by the world
    std::vector<WorldText> worldTexts;
    std::vector<UiDraw> ui;
    std::vector<GuiLabel> guiLabels;
    std::string textPool; // UTF-8 of every TextSpan

    // Empties every list (keeping capacity); camera, light and clear colour stay.
    void reset();

    TextSpan storeText(std::string_view utf8);
    std::string_view text(TextSpan span) const;

    MeshDraw& addMesh(const MeshData* mesh, uint32_t version, const Mat4& world, const RenderMaterial& material);
    LineStrip& addLineStrip(std::span<const Vec3> points, float width, ColorRgba color);
    // Into `particles`, or `overlayParticles` when `overInterface`.
    ParticleQuad& addParticle(Vec3 position, float size, ColorRgba color, bool overInterface = false);
    WorldText& addWorldText(Vec3 position, std::string_view utf8, float size, ColorRgba color);
    UiDraw& addUiRect(ScreenRect rect, ColorRgba color);
    UiDraw& addUiImage(ScreenRect rect, ColorRgba color, TextureId texture = kNoTexture);
    UiDraw& addUiText(ScreenRect rect, std::string_view utf8, float fontSize, ColorRgba color,
                      TextAlignH alignH = TextAlignH::Left, TextAlignV alignV = TextAlignV::Top, bool wrap = false);
    GuiLabel& addGuiLabel(Vec2 point, std::string_view utf8, float fontSize, ColorRgba color);
};

} // namespace sb
