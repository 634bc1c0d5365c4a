// A short-lived ribbon that follows the finger (or the mouse) across the screen,
// like the trail of a blade: wide and opaque at the newest point, narrower and
// fainter towards the oldest, with a pointed tail. On a child of a camera.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/draw/MeshData.h"

#include <array>
#include <vector>

namespace sb {

class MaterialRef;
class MeshFilterRef;

enum class SlashFadeMode { Square = 0, Linear = 1 };

inline const std::array<const char*, 2>& enumNames(SlashFadeMode) {
    static const std::array<const char*, 2> names{"Square", "Linear"};
    return names;
}

class SlashKit : public Behaviour {
public:
    // Scene data, in registration order.
    float width = 0.03f;                            // half-width at a fresh point, view-plane units
    float maxAge = 0.1f;                            // lifetime of a point, game seconds
    float minimumGap = 0.06f;                       // a new point needs to be farther than this from the newest
    SlashFadeMode fadeMode = SlashFadeMode::Square; // how width and opacity fall with age
    Ref<MaterialRef> slashEffect;                   // material of the ribbon
    int touchID = -1;                               // -1 follows the mouse button, else that finger

    // Run-time state (not scene data).
    std::vector<Vec3> record;      // recorded points, oldest first, view-plane units
    std::vector<float> timeRecord; // game time each point was added
    Vec2 viewportSize;             // (2 × camera aspect, 2)
    Vec2 inputScaleFactor;         // view-plane units per screen pixel
    bool recording = false;        // the tracked pointer is held and the game runs

private:
    Ref<MeshFilterRef> filter_;
    // Scratch lists kept between frames so that a steady trail allocates nothing.
    std::vector<int> strip_;

public:
    void onStart() override;
    void onUpdate() override;

    // The ribbon mesh, rebuilt every frame (held by the object's mesh holder).
    const MeshData* mesh() const;
    // A triangle strip as a list of triangles, all with the same winding.
    static std::vector<uint32_t> destripifyIndices(const std::vector<int>& indices);

private:
    void sample();
    void rebuild();
};

} // namespace sb
