// On a crusher (the press, the saw, a falling weight): every piece it begins
// to touch is crushed once; anything else it touches is left alone.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"

namespace sb {

class CollisionShatter : public Behaviour {
public:
    int steps = 3;                 // not read: a piece's own count decides its cutting steps
    Event<SceneObject*> onShatter; // after each crush it caused, with the piece (sound, haptics, effects)

    // A contact begins: a Jolvex_Piece on the other object is crushed, unless it
    // has only just come out of a break.
    void onContactBegin(const Contact& contact) override;

    // Crushes the piece on `target` as a contact would, fresh or not (for
    // events that hand over an object: a piece that fell off the table).
    void Crush(SceneObject* target);

private:
    void crush(SceneObject* target, bool evenFresh);
};

} // namespace sb
