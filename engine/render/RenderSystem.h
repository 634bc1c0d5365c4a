// Turns the active scene into a RenderFrame every frame and hands it to the
// drawing back end (a FrameRenderer), when one is set. Add it with
// engine.addSystem after the UiSystem, so that the interface's list for this
// frame is ready when it is read.
//
// Frame step 9 (draw), in one walk over the active objects in scene order:
//  - the camera: the first enabled ViewCamera marked `isMain` on an active
//    object (as ViewCamera::main); its clear colour clears the screen.
//    Without one only the interface is drawn, over black;
//  - the light: the first enabled DirectionalLightRef (else a default light);
//  - every enabled RendererRef with the mesh of its object's MeshFilterRef and
//    its materials, animated material values applied ("_BaseColor",
//    "_EmissionColor" channels and "_EmissionStrength" written by an
//    AnimController on the object or above it);
//  - circle outlines (which rewrite their strips first) and line strips;
//  - the live particles of every enabled ParticleEmitter (those marked
//    `overInterface` into the overlay list, drawn after the interface);
//  - world texts;
// then the UiSystem's interface items and immediate-mode labels, on top.
// The frame's lists keep their capacity, so a steady frame allocates nothing.
#pragma once

#include "engine/core/Engine.h"
#include "engine/draw/FrameRenderer.h"
#include "engine/draw/RenderFrame.h"

#include <string>
#include <vector>

namespace sb {

class AnimController;
class DirectionalLightRef;
class MeshFilterRef;
class ParticleEmitter;
class RendererRef;
class ViewCamera;

class RenderSystem : public EngineSystem {
public:
    // Remove it from the engine (removeSystem) before it goes, or let the
    // engine go first.
    explicit RenderSystem(Engine& engine);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // Where frames are drawn; null (the default) only fills the frame, for
    // runs and tests without drawing. The renderer must outlive its use here.
    void setRenderer(FrameRenderer* renderer);
    FrameRenderer* renderer() const { return renderer_; }
    // Whether the frame is filled when no renderer is set (on by default, for tests
    // and benchmarks that read it). A run that draws nothing turns it off, so that
    // nobody pays for lists nothing reads.
    void setFillWithoutRenderer(bool on) { fillWithoutRenderer_ = on; }

    // Fills the frame from `scene` and draws it (see above). Does not present.
    void draw(Scene& scene) override;

    // The frame filled by the latest draw. Its mesh pointers are valid only
    // until the scene changes (an object destroyed, a mesh replaced).
    const RenderFrame& frame() const { return frame_; }
    // Frames drawn through a renderer so far.
    long long framesDrawn() const { return framesDrawn_; }

    // Writes the latest drawn frame as an upright PNG; false (logged) when no
    // frame has been drawn through a renderer or the file cannot be written.
    bool screenshot(const std::string& path);

    // A mesh holder's own mesh is going away: its upload is freed.
    void releaseMesh(const MeshData* mesh);

private:
    struct Pending {
        Behaviour* behaviour;
        uint8_t kind;
    };
    void visit(SceneTransform& t);
    void addMesh(SceneObject& o, MeshFilterRef& filter, RendererRef& renderer);
    void addParticles(ParticleEmitter& emitter, RendererRef* particleRenderer);
    void applyAnimated(const SceneObject& o, RenderMaterial& m) const;
    void finishCamera();

    Engine& engine_;
    FrameRenderer* renderer_ = nullptr;
    RenderFrame frame_;
    long long framesDrawn_ = 0;
    bool fillWithoutRenderer_ = true;
    // Per walk; capacity kept between frames.
    ViewCamera* camera_ = nullptr;
    DirectionalLightRef* light_ = nullptr;
    std::vector<AnimController*> animators_; // on the current object and above it, outermost first
    std::vector<Pending> pending_;           // the current object's drawable components
};

} // namespace sb
