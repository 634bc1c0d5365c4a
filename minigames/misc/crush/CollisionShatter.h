// On a crusher (the press, the saw, a falling weight): every piece it begins
// to touch is crushed once; anything else it touches is left alone. A piece
// fresh from a break is not crushed at once (its pieces appear inside the
// crusher that broke it); a crusher that keeps cutting (a saw) crushes it when
// its fresh time is over, if it still touches it.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"

#include <vector>

namespace sb {

class CollisionShatter : public Behaviour {
public:
    // Scene data, in registration order.
    int steps = 3;                 // not read: a piece's own count decides its cutting steps
    Event<SceneObject*> onShatter; // after each crush it caused, with the piece (sound, haptics, effects)
    bool keepCutting = false;      // crush what still touches it once it is no longer fresh (a saw)

    // A contact begins: a Jolvex_Piece on the other object is crushed, unless it
    // has only just come out of a break.
    void onContactBegin(const Contact& contact) override;
    void onContactEnd(const Contact& contact) override;
    // Pieces that were fresh when they began to touch, crushed once they are not.
    void onPhysicsStep() override;

    // Crushes the piece on `target` as a contact would, fresh or not (for
    // events that hand over an object: a piece that fell off the table).
    void Crush(SceneObject* target);

private:
    static SceneObject* pieceObject(const Contact& contact);
    void crush(SceneObject* target, bool evenFresh);
    std::vector<Ref<SceneObject>> waiting_; // fresh pieces touching a crusher that keeps cutting
};

} // namespace sb
