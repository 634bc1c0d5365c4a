/*
 * Checks build settings, repairs agent settings, turns the latter into crowd parameters, and wraps
 * the mesh build with its logging. The two kinds of settings are treated differently: a bad build
 * value yields a text naming it, while a bad agent value is replaced and logged. navCrowdParams()
 * does no checking of its own, so its input should have gone through sanitise() first.
 */
#include "engine/nav/NavCommon.h"

#include "engine/core/Log.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMeshBuilder.h"

#include <cstdio>

namespace sb {

namespace {
bool positive(float v) { return isFinite(v) && v > 0; }
} // namespace

// The first failing check decides the text, so only one problem is named even when several values
// are bad. The finite tests are needed beside the comparisons because NaN < 0 is false and would
// otherwise pass.
std::string nav::buildSettingsProblem(const NavBuildSettings& s) {
    if (!positive(s.cellSize)) return "cell size must be positive";
    if (!positive(s.cellHeight)) return "cell height must be positive";
    if (!isFinite(s.agentRadius) || s.agentRadius < 0) return "agent radius must not be negative";
    if (!positive(s.agentHeight)) return "agent height must be positive";
    if (!isFinite(s.agentMaxClimb) || s.agentMaxClimb < 0) return "agent max climb must not be negative";
    if (!isFinite(s.agentMaxSlope) || s.agentMaxSlope < 0 || s.agentMaxSlope >= 90)
        return "agent max slope must lie in [0, 90) degrees";
    if (!isFinite(s.minRegionArea) || s.minRegionArea < 0) return "min region area must not be negative";
    if (!isFinite(s.maxEdgeLength) || s.maxEdgeLength < 0) return "max edge length must not be negative";
    return {};
}

bool nav::finiteAtLeast(float v, float lo) { return isFinite(v) && v >= lo; }

std::string nav::describe(Vec3 p) {
    char text[64];
    std::snprintf(text, sizeof(text), "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
    return text;
}

NavAgentSettings nav::sanitise(const NavAgentSettings& in) {
    NavAgentSettings out = in;
    const NavAgentSettings defaults;
    std::string fixed;
    auto check = [&](float& v, float lo, float fallback, const char* name) {
        if (finiteAtLeast(v, lo)) return;
        // A finite value that is too low moves up to the limit, while NaN or infinity gives no
        // hint of what was meant and takes the default: a radius of -2 becomes 0.01, a NaN radius
        // the default radius.
        v = isFinite(v) ? lo : fallback;
        fixed += fixed.empty() ? name : std::string(", ") + name;
    };
    check(out.radius, 0.01f, defaults.radius, "radius");
    check(out.height, 0.01f, defaults.height, "height");
    check(out.speed, 0.0f, defaults.speed, "speed");
    check(out.acceleration, 0.0f, defaults.acceleration, "acceleration");
    check(out.stoppingDistance, 0.0f, defaults.stoppingDistance, "stopping distance");
    if (out.avoidance > NavAvoidance::High) {
        out.avoidance = defaults.avoidance;
        fixed += fixed.empty() ? "avoidance" : ", avoidance";
    }
    if (!fixed.empty()) Log::warning("nav agent settings out of range, clamped: " + fixed);
    return out;
}

NavCrowdParams navCrowdParams(const NavAgentSettings& s) {
    NavCrowdParams p{};
    p.radius = s.radius;
    p.height = s.height;
    p.maxAcceleration = s.acceleration;
    p.maxSpeed = s.speed;
    // Both ranges scale with the agent: a radius of 0.5 looks for neighbours within 6 units and
    // shortens its path over up to 15.
    p.collisionQueryRange = s.radius * 12.0f;
    p.pathOptimizationRange = s.radius * 30.0f;
    p.separationWeight = s.avoidance == NavAvoidance::None ? 0.0f : 2.0f;
    p.updateFlags = kNavCrowdAnticipateTurns | kNavCrowdOptimizeVis | kNavCrowdOptimizeTopo;
    if (s.avoidance != NavAvoidance::None) {
        p.updateFlags |= kNavCrowdObstacleAvoidance | kNavCrowdSeparation;
        // None has no steering pattern, so the levels above it shift down by one to index
        // kNavAvoidancePatterns: Low becomes 0 and High 3.
        p.obstacleAvoidanceType = static_cast<uint8_t>(static_cast<int>(s.avoidance) - 1);
    }
    return p;
}

// The builder's logging is the same whichever back end built the mesh.
void NavMeshBuilder::report(const NavMesh& mesh, const std::string& error) {
    if (!error.empty()) Log::error("navigation mesh build failed: " + error);
    else
        Log::info("navigation mesh built: " + std::to_string(mesh.polygonCount()) + " polygons, " +
                  std::to_string(mesh.islandCount()) + " islands");
}

NavMesh NavMeshBuilder::build(const NavGeometry& geometry, const NavBuildSettings& settings) {
    std::string error;
    NavMesh mesh = buildSilently(geometry, settings, error);
    report(mesh, error);
    return mesh;
}

} // namespace sb
