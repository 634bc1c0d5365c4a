// Changes how the cloth on its object hangs and moves: pins particles (a pinned
// particle keeps to its place on the mesh, a free one is simulated) and sets the
// cloth's stiffness and how strongly it follows the object's own motion. Three
// immediate looks (cut, fabric, back to the start) and three timed sequences that
// pin a batch of particles per wait, so the cloth visibly stiffens over a few
// frames: all of it, its bottom, or its top. It reports no win or loss.
//
// Every change of the pinning goes through a whole copy of the cloth's
// coefficients, handed back at once. A sequence started twice runs twice, side by
// side; each has its own copy.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/physics/ClothSim.h"

#include <vector>

namespace sb {

class ClothHandler : public Behaviour {
public:
    // Run-time state (not scene data).
    Ref<ClothSim> cloth;                         // the cloth on this object, taken when enabled
    std::vector<ClothCoefficient> initialPoints; // the cloth's coefficients when this was enabled

    // Takes the cloth on the object and a copy of its coefficients, at every enable.
    void onEnable() override;

    // Pins the particles with |y| < 1 (local); floppy, fully moved by the object.
    void ApplyCut();
    // Pins the particles at or above half the collider's half-height; stiff, windy.
    void ApplyFabric();
    // Gives the cloth back the coefficients taken when this was enabled (the
    // pinning only: stiffness, scales and random acceleration stay).
    void ResetCoefficients();

    // Timed sequences for the caller to start; each ends by itself. After pinning
    // a particle whose index is a multiple of 15 they wait a fifth of the frame time.
    // Pins every particle.
    Task StiffenFabric();
    // Pins the particles with y < 1, logging each one's position.
    Task StiffenBottomFabric();
    // Pins the particles above 98 % of the collider's height and frees the rest
    // (max distance 1), then makes the cloth stretchy and gusty.
    Task StiffenTopFabric();

    // For the level's events: start the sequence above, owned by this handler.
    void BeginStiffenFabric();
    void BeginStiffenBottomFabric();
    void BeginStiffenTopFabric();

private:
    // Which particles a timed sequence pins.
    enum class Pinning { All, Bottom, Top };
    // The one loop of the three sequences: pins the chosen particles one by one,
    // handing the copy back after each, and waits after pinning one whose index is a multiple of 15.
    Task pinInBatches(Pinning which);
    // The cloth when it has particles, else null after one error line.
    ClothSim* usableCloth();
    // The y extent of the own collider's world bounds, or false after one error line.
    bool colliderHeight(float& height);
    // Whether a sequence may go on after a wait: the cloth is still there with as many particles.
    bool stillThere(size_t count) const;
};

} // namespace sb
