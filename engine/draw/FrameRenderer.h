// Where the scene side hands its frames: the drawing back end implements it,
// so the render components, the interface and their tests need no graphics
// API. All calls come from the thread that made the back end.
#pragma once

#include "engine/draw/MeshData.h"
#include "engine/draw/RenderFrame.h"

#include <string>

namespace sb {

class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;

    // Draws `frame` into the back end's target (it does not present). Every
    // MeshData a draw points to must be alive for the duration of the call.
    virtual void draw(const RenderFrame& frame) = 0;
    // Call when a MeshData that has been drawn is destroyed, so a new mesh
    // allocated at the same address is not mistaken for it.
    virtual void releaseMesh(const MeshData* mesh) = 0;
    // Writes what the target holds now as an upright PNG; false (logged) on failure.
    virtual bool writePng(const std::string& path) = 0;
};

} // namespace sb
