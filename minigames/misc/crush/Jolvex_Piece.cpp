#include "minigames/misc/crush/Jolvex_Piece.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/shatter/ShatterObject.h"

namespace sb {

SB_REGISTER(Jolvex_Piece, Behaviour) {
    t.field("shatterDust", &Jolvex_Piece::shatterDust)
        .field("piecesKept", &Jolvex_Piece::piecesKept)
        .op("Shatter", &Jolvex_Piece::Shatter);
}

void Jolvex_Piece::Shatter() {
    SceneObject& self = object();
    if (self.isBeingDestroyed() || self.isTemplate()) return;
    if (shatterTimes >= 3) {
        turnToDust();
        return;
    }
    const int times = shatterTimes + 1;
    ShatterObjectOptions options;
    options.cuttingSteps = cuttingSteps(times);
    options.destroySubject = true;
    options.maxPieces = piecesKept > 0 ? piecesKept : 0;
    const std::vector<SceneObject*> pieces = shatterObject(scene(), self, options);
    if (pieces.empty()) return; // the library said why, and left the piece whole
    shatterTimes = times;
    for (SceneObject* p : pieces) {
        auto* piece = p->addComponent<Jolvex_Piece>();
        piece->shatterDust = shatterDust;
        piece->piecesKept = piecesKept;
        piece->shatterTimes = shatterTimes;
        piece->madeAt = time().time;
    }
}

void Jolvex_Piece::turnToDust() {
    if (SceneObject* dust = shatterDust.get()) {
        const Vec3 at = transform().position();
        scene().instantiate(*dust, at, Quat{});
        scene().instantiate(*dust, at, Quat{});
    } else {
        fieldError("shatterDust", "no dust template: the piece goes without dust");
    }
    scene().destroy(&object());
}

} // namespace sb
