// Breaking a scene object into physical pieces: its mesh is cut by random
// planes through its bounds (see shatter() in engine/geometry) and every
// closed piece becomes a new scene object that looks like its part of the
// subject and flies off with it.
//
// The subject's mesh is taken from its MeshFilterRef, or else from its
// MeshShape (only the subject's own object, not its children). Each piece is
// a new active root object named "<subject>_piece<i>" with the subject's tag
// and layer, placed where that part of the subject was (the subject's world
// rotation and scale, its origin at the piece's centre of volume), carrying
//   - MeshFilterRef: the piece's mesh, cut faces in one extra sub-mesh;
//   - RendererRef: the subject's materials (the cut faces take the last one),
//     when the subject has a renderer;
//   - MeshShape: convex, from the piece's convex hull, with the subject's
//     collider friction and bounciness;
//   - RigidBody3D: the subject's share of mass by volume (1 in all when the
//     subject has no body), its drag and gravity setting, and the velocity the
//     subject had at the piece's place (its linear velocity plus its turning).
// Safe inside contact and trigger calls: the new bodies join from the next
// physics step, and the subject's destroy is deferred to the end of the frame.
#pragma once

#include "engine/core/Scene.h"
#include "engine/draw/MeshData.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace sb {

struct ShatterObjectOptions {
    int cuttingSteps = 3;       // planes; n steps give at most 2^n pieces (0..32)
    bool destroySubject = true; // destroy the subject at the end of the frame
    uint64_t seed = 0;          // 0: drawn from the engine's random numbers (repeatable with --seed)
    // Pieces smaller than this share of the subject's volume are dropped.
    float minPieceFraction = 1e-6f;
    // At most this many pieces are made, the largest; the rest crumble away
    // (0: every piece).
    int maxPieces = 0;
};

// Breaks `subject` and returns its pieces, in the order cut (valid until the
// end of the frame; keep a Ref to hold one longer). Returns nothing, and logs
// one error line, when the subject has no closed mesh to cut or the cut
// leaves no piece (the subject then stays whole, even with destroySubject);
// a subject already being destroyed (broken once this frame) quietly gives nothing.
std::vector<SceneObject*> shatterObject(Scene& scene, SceneObject& subject, int cuttingSteps, bool destroySubject);
std::vector<SceneObject*> shatterObject(Scene& scene, SceneObject& subject, const ShatterObjectOptions& options);

// A break whose cuts and hulls are made on a worker thread, so that the frame
// of the crush does not wait for them. start() reads the subject's mesh and
// hands it to the worker; finish(), in a later frame, waits for the worker if
// it is not done yet and then replaces the subject by its pieces as
// shatterObject does, from the subject's place and speed at that moment (a break
// prepared ahead has long been cut by then; see prepare()). Lines
// the worker logs are written by finish(), so traces keep their order. A job
// dropped unfinished makes nothing (its cut is finished and thrown away).
class ShatterJob {
public:
    ShatterJob();
    ~ShatterJob();
    ShatterJob(ShatterJob&&) noexcept;
    ShatterJob& operator=(ShatterJob&&) noexcept;

    // False, with one error line, when the subject has no closed mesh to cut; a
    // subject already being destroyed or a template quietly gives false. A break
    // prepared with the same options, of the same mesh, is taken as it is.
    bool start(Scene& scene, SceneObject& subject, const ShatterObjectOptions& options);
    // Makes the cuts of a later break now, on the worker (the seed is drawn now),
    // so that the frame after the blow finds them made and waits for nothing. Not
    // pending: start() takes it. False as start() is.
    bool prepare(Scene& scene, SceneObject& subject, const ShatterObjectOptions& options);
    // Started and not finished yet.
    bool pending() const;
    // Pending, with the cuts made: finish() takes the pieces without waiting. A
    // window asks each frame and finishes once it is; headless runs wait here for
    // the worker (counted with the engine's headless waits), so that the pieces
    // come on the same frame in every run. False when not pending.
    bool ready(Engine& engine) const;
    // The pieces, as shatterObject returns them; nothing when not pending, or
    // when the subject is being destroyed by then.
    std::vector<SceneObject*> finish(Scene& scene, SceneObject& subject);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The mesh shatterObject would cut (the subject's local space); false when it has none.
bool shatterSourceMesh(const SceneObject& subject, MeshData& out);

} // namespace sb
