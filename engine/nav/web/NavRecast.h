// The calls into the browser's navigation module (see NavRecast.js). Numbers
// go by value, arrays as pointers into the game's heap; the module's objects
// are handles, 0 meaning none. Seen only by the sources of engine/nav/web.
#pragma once

#include <cstdint>

namespace sb::recast {

// What readAgent() copies of a crowd agent, laid out as the JS side writes it.
struct AgentState {
    float npos[3];
    float vel[3];
    float dvel[3];
    float cornerVerts[4 * 3];
    int32_t ncorners;
    int32_t state;
    int32_t targetState;
    uint32_t targetRef;
    int32_t cornerFlags[4];
};

// Detour's numbers for the states read back (checked against the module when it loads).
constexpr int kAgentWalking = 1;
constexpr int kTargetNone = 0, kTargetFailed = 1, kTargetValid = 2, kTargetRequesting = 3;
constexpr int kTargetWaitingForQueue = 4, kTargetWaitingForPath = 5;
constexpr int kStraightPathEnd = 2;
// Crowd agent update flags.
constexpr int kAnticipateTurns = 1, kObstacleAvoidance = 2, kSeparation = 4, kOptimizeVis = 8, kOptimizeTopo = 16;

// Mesh build input; see NavRecast.js for the layout of `config` and `blockers`.
constexpr int kConfigFloats = 24;
int build(const float* verts, int vertCount, const int* tris, int triCount, const uint8_t* walkable,
          const float* blockers, int blockerFloats, const float* config, char* error, int errorSize);
// With `islands` null: the polygon count. Otherwise fills islands (one per
// polygon, preset to -1) and the corner bounds (min xyz, max xyz); returns the island count.
int describe(int mesh, int32_t* islands, float* bounds);
void freeMesh(int mesh);

uint32_t nearest(int mesh, const float* at, const float* extents, float* onMesh, int32_t* polyIndex);
bool slide(int mesh, uint32_t fromRef, const float* from, const float* to, float* out);
float pathLength(int mesh, uint32_t fromRef, const float* from, uint32_t toRef, const float* to);
// Detour's raycast from `from` (on `fromRef`) towards `to`: the fraction of
// the line walked before an edge, above 1 when clear, -1 when the query failed.
float raycast(int mesh, uint32_t fromRef, const float* from, const float* to);

int createCrowd(int mesh, int maxAgents, float maxAgentRadius, const float* avoidance, int levels, float velBias);
void freeCrowd(int crowd);
// `params`: radius, height, maxAcceleration, maxSpeed, collisionQueryRange,
// pathOptimizationRange, separationWeight.
int addAgent(int crowd, const float* at, const float* params, int updateFlags, int avoidanceType);
void updateAgent(int crowd, int index, const float* params, int updateFlags, int avoidanceType);
void removeAgent(int crowd, int index);
bool moveTarget(int crowd, int index, uint32_t ref, const float* at);
void resetTarget(int crowd, int index, bool stop);
void setAgentPosition(int crowd, int index, const float* at);
void update(int crowd, float dt);
void readAgent(int crowd, int index, AgentState* out);

} // namespace sb::recast
