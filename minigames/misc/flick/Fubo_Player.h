// The drag-and-flick player: press the object, drag it along chosen world axes
// within optional bounds, let go; a short, fast drag is a flick, announced with
// the object's position at the press. Its drag, bounds and flick rules are those
// of GrabObjectToMove, which it builds on, with two additions: the object's local
// rotation is reset and its rigid body may not turn while held, and the body's
// own constraint flags (as found on the first frame) are put back on release.
// Reports no win or loss.
#pragma once

#include "controls/GrabObjectToMove.h"

#include <cstdint>

namespace sb {

class Fubo_Player : public GrabObjectToMove {
public:
    // Run-time state.
    uint8_t rbConstraints = 0; // the target body's constraint flags on the first frame

    // First frame: as GrabObjectToMove, then keeps the body's constraint flags.
    void onStart() override;
    // Press on the object: as GrabObjectToMove, then the own local rotation is reset
    // and the body's rotation frozen on top of its own flags.
    void onPointerDown() override;
    // Release: as GrabObjectToMove (the flick test), then the first frame's flags.
    void onPointerUp() override;
    // Switched off while held: the hold ends and the flags are put back too.
    void onDisable() override;

private:
    void restoreConstraints();
};

} // namespace sb
