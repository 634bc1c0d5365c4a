/*
 * Pins cloth particles by setting their maxDistance to 0, chosen mostly by their y, and adjusts
 * stiffness, motion scales and random acceleration. onEnable has to run first: it takes the cloth
 * reference the other methods work through and the coefficients ResetCoefficients hands back. The
 * immediate looks finish within the call, while the three timed sequences share pinInBatches,
 * which suspends between batches and has to check the cloth again on each resume.
 */
#include "minigames/misc/cloth/ClothHandler.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider3D.h"

#include <cmath>
#include <cstdio>

namespace sb {

SB_REGISTER(ClothHandler, Behaviour) {
    t.op("ApplyCut", &ClothHandler::ApplyCut)
        .op("ApplyFabric", &ClothHandler::ApplyFabric)
        .op("ResetCoefficients", &ClothHandler::ResetCoefficients)
        .op("BeginStiffenFabric", &ClothHandler::BeginStiffenFabric)
        .op("BeginStiffenBottomFabric", &ClothHandler::BeginStiffenBottomFabric)
        .op("BeginStiffenTopFabric", &ClothHandler::BeginStiffenTopFabric)
        .check([](const ClothHandler& h) -> std::string {
            if (!h.object().getComponent<ClothSim>()) return "no ClothSim on the object";
            if (!h.object().getComponent<Collider3D>()) return "no collider on the object to measure the cloth by";
            return "";
        });
}

namespace {

// A batch ends after each particle whose index is a multiple of this.
constexpr size_t kBatch = 15;

} // namespace

// Enabling again after a pinning stores that pinned state as the new start, so a later
// ResetCoefficients returns to it.
void ClothHandler::onEnable() {
    cloth = Ref<ClothSim>(object().getComponent<ClothSim>());
    if (ClothSim* c = cloth.get()) c->coefficients(initialPoints);
    else initialPoints.clear();
}

ClothSim* ClothHandler::usableCloth() {
    ClothSim* c = cloth.get();
    if (c && c->particleCount() > 0) return c;
    fieldErrorOnce("cloth", c ? "the cloth has no particles; nothing is pinned"
                              : "no ClothSim on the object; nothing is pinned");
    return nullptr;
}

// Leaves `height` untouched when it returns false, so callers start it at 0 and test the result
// before using it.
bool ClothHandler::colliderHeight(float& height) {
    if (const Collider3D* own = object().getComponent<Collider3D>()) {
        height = own->boundsSize().y;
        return true;
    }
    fieldErrorOnce("collider", "no collider on the object to measure; nothing is pinned by height");
    return false;
}

// The count matters because the sequence goes on indexing positions by a coefficient copy made
// before the wait; with fewer particles an index could run past the end.
bool ClothHandler::stillThere(size_t count) const {
    const ClothSim* c = cloth.get();
    return c && size_t(c->particleCount()) == count;
}

void ClothHandler::ApplyCut() {
    if (ClothSim* c = usableCloth()) {
        std::vector<ClothCoefficient> points = c->coefficients();
        const std::vector<Vec3>& p = c->particlePositions();
        for (size_t i = 0; i < points.size(); ++i)
            if (std::fabs(p[i].y) < 1) points[i].maxDistance = 0;
        c->setCoefficients(points);
    }
    // Fetched again because the pointer above is null for a cloth without particles, and such a
    // cloth still gets its stiffness and scales. randomAcceleration is not written here, so the
    // wind set by ApplyFabric stays.
    if (ClothSim* c = cloth.get()) {
        c->bendingStiffness = 0;
        c->worldAccelerationScale = 1;
        c->worldVelocityScale = 1;
    }
}

void ClothHandler::ApplyFabric() {
    float height = 0;
    ClothSim* c = usableCloth();
    if (c && colliderHeight(height)) {
        const float halfHeight = height * 0.5f;
        std::vector<ClothCoefficient> points = c->coefficients();
        const std::vector<Vec3>& p = c->particlePositions();
        // The limit is a quarter of the collider's full height: at height 4, halfHeight is 2 and
        // particles from y = 1 up are pinned, while one at 0.9 keeps its maxDistance.
        for (size_t i = 0; i < points.size(); ++i)
            if (p[i].y >= 0.5f * halfHeight) points[i].maxDistance = 0;
        c->setCoefficients(points);
    }
    // Reached even when no collider could be measured, so the cloth then stiffens without any new
    // pinning.
    if (ClothSim* cl = cloth.get()) {
        cl->bendingStiffness = 1;
        cl->worldAccelerationScale = 0.5f;
        cl->worldVelocityScale = 0.5f;
        cl->randomAcceleration = Vec3{0, 0, 1} * 10;
    }
}

void ClothHandler::ResetCoefficients() {
    if (ClothSim* c = usableCloth()) c->setCoefficients(initialPoints);
}

Task ClothHandler::StiffenFabric() { return pinInBatches(Pinning::All); }
Task ClothHandler::StiffenBottomFabric() { return pinInBatches(Pinning::Bottom); }
Task ClothHandler::StiffenTopFabric() { return pinInBatches(Pinning::Top); }

Task ClothHandler::pinInBatches(Pinning which) {
    ClothSim* c = usableCloth();
    if (!c) co_return;
    // The top is what stands above 98 % of the collider's height.
    float height = 0;
    // The short circuit keeps the other two sequences from needing a collider. If the top sequence
    // cannot measure one, it skips the loop but still sets the stiffness and scales at the end.
    const bool measured = which != Pinning::Top || colliderHeight(height);
    // A height of 2 gives 1.96, and a particle has to be strictly above that.
    const float above = height + height * (-0.02f);
    if (measured) {
        // Copied once, before the first wait, and handed back whole: coefficients set elsewhere
        // during a wait are replaced at the next hand-back.
        std::vector<ClothCoefficient> newPoints = c->coefficients();
        const size_t n = newPoints.size();
        for (size_t i = 0; i < n; ++i) {
            // Read afresh after every wait: the cloth moves in between.
            const Vec3 p = cloth->particlePositions()[i];
            const bool pin = which == Pinning::All || (which == Pinning::Bottom ? p.y < 1 : p.y > above);
            if (!pin) {
                // The bottom sequence leaves unpinned particles as they are. The `continue` below
                // also passes over the wait, so an unpinned index that is a multiple of 15 ends no
                // batch.
                if (which == Pinning::Top) {
                    newPoints[i].maxDistance = 1;
                    cloth->setCoefficients(newPoints);
                }
                continue;
            }
            if (which == Pinning::Bottom) {
                char line[96];
                std::snprintf(line, sizeof line, "cloth: stiffening particle %zu at (%g, %g, %g)", i, double(p.x),
                              double(p.y), double(p.z));
                Log::info(line);
            }
            newPoints[i].maxDistance = 0;
            cloth->setCoefficients(newPoints);
            // With 40 particles all pinned, the waits follow indices 0, 15 and 30: the first batch
            // is a single particle, and the last nine are followed by no wait.
            if (i % kBatch == 0) {
                co_await WaitSeconds{time().deltaTime / 5};
                // Leaves the whole sequence, so the top sequence's closing stiffness and scales
                // are not applied either.
                if (!stillThere(n)) co_return;
            }
        }
    }
    if (which != Pinning::Top) co_return;
    if (ClothSim* cl = cloth.get()) {
        cl->stretchingStiffness = 1;
        cl->bendingStiffness = 0;
        cl->worldVelocityScale = 0.5f;
        cl->worldAccelerationScale = 1;
        cl->randomAcceleration = Vec3{1, 1, 1} * 20;
    }
}

void ClothHandler::BeginStiffenFabric() { startSequence(StiffenFabric()); }
void ClothHandler::BeginStiffenBottomFabric() { startSequence(StiffenBottomFabric()); }
void ClothHandler::BeginStiffenTopFabric() { startSequence(StiffenTopFabric()); }

} // namespace sb
