// A crushable piece. Each crush breaks it into smaller pieces with more cutting
// steps each time (3, 4, then 5); the crush after the third break turns it
// into two puffs of dust and it is gone.
//
// The pieces of a break carry on as pieces: the largest `piecesKept` of them
// each get a Jolvex_Piece with this one's count and dust, so a piece goes
// whole -> three breaks -> dust in play; the rest crumble away with the break.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/shatter/ShatterObject.h"

namespace sb {

class Jolvex_Piece : public Behaviour {
public:
    // Scene data, in registration order.
    Ref<SceneObject> shatterDust; // template of the dust left when the piece is used up
    int piecesKept = 3;           // pieces of a break that stay crushable (the largest); 0 keeps all

    // Run-time state (not scene data).
    int shatterTimes = 0; // how often this piece (and the ones it came from) has been broken
    double madeAt = -1;   // game time it came out of a break; -1 for a piece placed in the level

    // Seconds a piece fresh from a break ignores crushers: its pieces appear
    // inside the crusher that broke it, and must not be broken again at once.
    static constexpr double kFreshTime = 0.3;
    bool fresh(double now) const { return madeAt >= 0 && now - madeAt < kFreshTime; }

    // Its next break is cut ahead, on a worker, from its first frame on: the
    // frame after the crush then finds the pieces made.
    void onStart() override;

    // One crush: a break while shatterTimes < 3, dust after that. The cuts are
    // made on a worker thread (ahead, see onStart) and the pieces replace this
    // one in the next frame. A piece already crushed (breaking, or turned to
    // dust) is left alone, so two contacts of one step crush it once.
    void Shatter();

    // Crushed already: its pieces are on their way, or it is going.
    bool crushed() const { return job_.pending() || object().isBeingDestroyed(); }

    // Cutting steps of the break that brings the count to `timesAfter`:
    // 3 + 2 × timesAfter / 3 cut towards zero, so 3, 4 and 5.
    static int cuttingSteps(int timesAfter) { return int(3.0f + 2.0f * (float(timesAfter) / 3.0f)); }

private:
    ShatterObjectOptions breakOptions() const;
    Task placePieces();
    void turnToDust();
    ShatterJob job_;
    bool dustReported_ = false; // a missing dust template is reported once for a piece and all it breaks into
};

} // namespace sb
