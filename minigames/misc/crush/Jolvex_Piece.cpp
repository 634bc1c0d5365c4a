/*
 * Breaks an object into pieces through a ShatterJob and passes its state on to them. onStart
 * prepares the cut early, Shatter starts it and counts the break, and placePieces collects the
 * result a frame later and makes each returned piece crushable in turn. Once shatterTimes has
 * reached 3, Shatter goes to turnToDust instead. The pending job is also what marks the piece as
 * crushed in the meantime.
 */
#include "minigames/misc/crush/Jolvex_Piece.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace sb {

SB_REGISTER(Jolvex_Piece, Behaviour) {
    t.field("shatterDust", &Jolvex_Piece::shatterDust, "template of the dust left when the piece is used up")
        .field("piecesKept", &Jolvex_Piece::piecesKept,
               "pieces of a break that stay crushable (the largest); 0 keeps all")
        .op("Shatter", &Jolvex_Piece::Shatter);
}

ShatterObjectOptions Jolvex_Piece::breakOptions() const {
    ShatterObjectOptions options;
    // The options describe the coming break, hence the + 1: after one break, cuttingSteps(2) is 3
    // + 4/3 = 4.33, cut to 4.
    options.cuttingSteps = cuttingSteps(shatterTimes + 1);
    options.destroySubject = true;
    // A negative piecesKept counts as 0 and so keeps all pieces.
    options.maxPieces = piecesKept > 0 ? piecesKept : 0;
    return options;
}

void Jolvex_Piece::onStart() {
    // A piece with no mesh to cut says so when it is crushed, as before.
    if (shatterTimes < 3 && !object().isTemplate() && !job_.pending()) {
        LogHold quiet;
        job_.prepare(scene(), object(), breakOptions());
        quiet.take();
    }
}

void Jolvex_Piece::Shatter() {
    if (crushed() || object().isTemplate()) return;
    if (!shatterDust && !dustReported_) {
        fieldError("shatterDust", "no dust template: the piece and its pieces will go without dust");
        dustReported_ = true;
    }
    if (shatterTimes >= 3) {
        turnToDust();
        return;
    }
    if (!job_.start(scene(), object(), breakOptions())) return; // the library said why; the piece stays whole
    // Counted only after breakOptions() was read for the start; counting earlier would ask for the
    // steps of the following break, not those prepared in onStart.
    ++shatterTimes;
    startSequence(placePieces());
}

Task Jolvex_Piece::placePieces() {
    co_await WaitFrame{};
    const std::vector<SceneObject*> pieces = job_.finish(scene(), object());
    if (pieces.empty()) {
        --shatterTimes; // nothing came of the cut (the library said why): still whole
        co_return;
    }
    for (SceneObject* p : pieces) {
        auto* piece = p->addComponent<Jolvex_Piece>();
        piece->shatterDust = shatterDust;
        piece->piecesKept = piecesKept;
        // The count carries over so that the limit of three breaks holds along the whole line of
        // descent, and madeAt starts the piece's fresh time: made at 10.0, it ignores contacts
        // until 10.3.
        piece->shatterTimes = shatterTimes;
        piece->madeAt = time().time;
        piece->dustReported_ = dustReported_;
    }
}

void Jolvex_Piece::turnToDust() {
    if (SceneObject* dust = shatterDust.get()) {
        const Vec3 at = transform().position();
        scene().instantiate(*dust, at, Quat{});
        scene().instantiate(*dust, at, Quat{});
    }
    scene().destroy(&object());
}

} // namespace sb
