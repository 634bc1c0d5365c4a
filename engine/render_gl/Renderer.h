// Draws a RenderFrame with OpenGL 3.3 core (or OpenGL ES 3.0) into a
// GlContext's screen target. Meshes stay uploaded between frames, textures
// load on first use, text is drawn from distance-field glyph atlases of the
// DejaVu faces. Bad content (broken meshes, missing image files, unknown
// texture ids) is logged once and drawn as well as it can be, never fatal.
#pragma once

#include "engine/draw/FontFace.h"
#include "engine/draw/FrameRenderer.h"
#include "engine/draw/MeshData.h"
#include "engine/draw/RenderFrame.h"
#include "engine/render_gl/GlContext.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sb {

// Counts of the last draw() call.
struct RenderStats {
    int drawCalls = 0;
    int meshesDrawn = 0;
    int meshesSkipped = 0;  // null, broken or out-of-range sub-mesh draws
    int meshUploads = 0;    // meshes sent to GL this frame (new or new version)
    int textureUploads = 0; // textures first used this frame
    int particlesDrawn = 0;
    int glyphsDrawn = 0;
};

struct RendererOptions {
    std::string fontPath = kDefaultFontPath;
    std::string boldFontPath = kDefaultBoldFontPath;
    // An uploaded mesh not drawn for this many frames is freed (drawing it
    // again uploads it again).
    uint64_t meshIdleFrames = 600;
};

class Renderer : public FrameRenderer {
public:
    // Builds the shaders and loads the fonts in `context` (made current); a
    // font that cannot load is logged and its texts are left out. The context
    // must outlive the renderer, and both are used from the thread that made them.
    explicit Renderer(GlContext& context, const RendererOptions& options = {});
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // False when the shaders failed to build; draw() then does nothing.
    bool ready() const;

    // Draws `frame` into the context's target (it does not present). Every
    // MeshData a draw points to must be alive for the duration of the call.
    void draw(const RenderFrame& frame) override;
    const RenderStats& stats() const;

    // Call when a MeshData that has been drawn is destroyed, so a new mesh
    // allocated at the same address is not mistaken for it.
    void releaseMesh(const MeshData* mesh) override;
    size_t cachedMeshCount() const;

    // The faces texts are measured and drawn with.
    const FontFace& font(bool bold = false) const;
    GlContext& context();
    // The context's screen target as an upright PNG.
    bool writePng(const std::string& path) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace sb
