// Definitions shared by the navigation mesh build and its agents. Units are
// world units, seconds and degrees; defaults suit a one-unit-wide duck on a
// course some tens of units long.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>

namespace sb {

// How a navigation mesh is cut from the level's geometry. The cell sizes are
// the voxel grid's resolution; the agent values decide where a walker fits.
struct NavBuildSettings {
    float cellSize = 0.2f;       // horizontal voxel size; about a third of agentRadius
    float cellHeight = 0.1f;     // vertical voxel size
    float agentRadius = 0.5f;    // the mesh keeps this far from walls and edges
    float agentHeight = 1.0f;    // headroom needed above a walkable surface
    float agentMaxClimb = 0.4f;  // highest step walked up without a ramp
    float agentMaxSlope = 45.0f; // steepest walkable surface, degrees from level
    float minRegionArea = 2.0f;  // isolated patches smaller than this (units²) are dropped
    float maxEdgeLength = 12.0f; // longest polygon edge along a border
    bool operator==(const NavBuildSettings&) const = default;
};

// The quality of local steering around other agents, cheapest first.
enum class NavAvoidance : uint8_t { None, Low, Medium, Good, High };

// One agent's size and steering. Values out of range are clamped (with a
// warning) when the agent is added or changed.
struct NavAgentSettings {
    float radius = 0.5f; // for keeping clear of other agents
    float height = 1.0f;
    float speed = 3.5f;            // top speed, units per second
    float acceleration = 8.0f;     // units per second²
    float stoppingDistance = 0.0f; // the agent stops this close to its destination
    NavAvoidance avoidance = NavAvoidance::High;
    bool updatePosition = true; // false: the caller moves the object and writes the position back
};

// Capacity and query reach of a NavWorld.
struct NavWorldSettings {
    int maxAgents = 64;
    float maxAgentRadius = 1.0f;             // sizes the crowd's neighbour grid
    Vec3 searchExtents = {2.0f, 4.0f, 2.0f}; // half box around a point searched for the mesh
};

// A checked handle to an agent of a NavWorld. It turns invalid when the agent
// is removed; a slot reused by a later agent gets a new generation.
struct NavAgentId {
    uint32_t slot = UINT32_MAX;
    uint32_t generation = 0;
    bool valid() const { return slot != UINT32_MAX; }
    bool operator==(const NavAgentId&) const = default;
};

} // namespace sb
