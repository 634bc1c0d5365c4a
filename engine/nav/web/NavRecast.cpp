/*
 * Carries navigation calls from C++ into the browser's JavaScript. EM_JS defines C functions whose
 * bodies are JavaScript, and the sb::recast functions wrap them so that callers see bool and
 * AgentState where the bridge passes int and untyped memory. Pointers arrive in JavaScript as
 * plain numbers, offsets into the game's memory, so a caller's arrays must be large enough for
 * what the module reads or writes there. No state is kept here; the handles returned belong to the
 * caller, who must free them.
 */
#include "engine/nav/web/NavRecast.h"

#include <emscripten/emscripten.h>

#include <cstddef>

// Each call hands its arguments to the matching function of NavRecast.js.
EM_JS(int, sb_nav_build,
      (const float* v, int nv, const int* t, int nt, const uint8_t* w, const float* b, int nb, const float* c, char* e,
       int ne),
      { return sbNav.build(v, nv, t, nt, w, b, nb, c, e, ne); });
EM_JS(int, sb_nav_describe, (int h, int32_t* islands, float* bounds), { return sbNav.describe(h, islands, bounds); });
EM_JS(void, sb_nav_free_mesh, (int h), { sbNav.freeMesh(h); });
EM_JS(uint32_t, sb_nav_nearest, (int h, const float* at, const float* ext, float* out, int32_t* index),
      { return sbNav.nearest(h, at, ext, out, index); });
// A 32-bit value reaches JavaScript signed, so a polygon reference with its top bit set, such as
// 0x80000001, would arrive as -2147483647. The shift by zero turns it back into 2147483649; each
// function below that takes a reference does the same.
EM_JS(int, sb_nav_slide, (int h, uint32_t ref, const float* from, const float* to, float* out),
      { return sbNav.slide(h, ref >>> 0, from, to, out); });
EM_JS(float, sb_nav_path_length, (int h, uint32_t fromRef, const float* from, uint32_t toRef, const float* to),
      { return sbNav.pathLength(h, fromRef >>> 0, from, toRef >>> 0, to); });
EM_JS(float, sb_nav_raycast, (int h, uint32_t ref, const float* from, const float* to),
      { return sbNav.raycast(h, ref >>> 0, from, to); });
EM_JS(int, sb_nav_create_crowd, (int h, int n, float r, const float* avoid, int levels, float bias),
      { return sbNav.createCrowd(h, n, r, avoid, levels, bias); });
EM_JS(void, sb_nav_free_crowd, (int c), { sbNav.freeCrowd(c); });
EM_JS(int, sb_nav_add_agent, (int c, const float* at, const float* p, int flags, int type),
      { return sbNav.addAgent(c, at, p, flags, type); });
EM_JS(void, sb_nav_update_agent, (int c, int i, const float* p, int flags, int type),
      { sbNav.updateAgent(c, i, p, flags, type); });
EM_JS(void, sb_nav_remove_agent, (int c, int i), { sbNav.removeAgent(c, i); });
EM_JS(int, sb_nav_move_target, (int c, int i, uint32_t ref, const float* at),
      { return sbNav.moveTarget(c, i, ref >>> 0, at); });
EM_JS(void, sb_nav_reset_target, (int c, int i, int stop), { sbNav.resetTarget(c, i, stop); });
EM_JS(void, sb_nav_set_agent_position, (int c, int i, const float* at), { sbNav.setAgentPosition(c, i, at); });
EM_JS(void, sb_nav_update, (int c, float dt), { sbNav.update(c, dt); });
EM_JS(void, sb_nav_read_agent, (int c, int i, void* out), { sbNav.readAgent(c, i, out); });

namespace sb::recast {

// JavaScript writes by word offset and cannot see the struct. Three vectors of 3 floats and 4
// corners of 3 make 21 words before ncorners; the two states follow, then targetRef at word 24 and
// four flags from word 25, 29 in all. A change to the struct needs the same change in the module.
static_assert(offsetof(AgentState, ncorners) == 21 * 4 && offsetof(AgentState, targetRef) == 24 * 4 &&
                  offsetof(AgentState, cornerFlags) == 25 * 4 && sizeof(AgentState) == 29 * 4,
              "NavRecast.js writes AgentState as 29 words in this order");

// Returns 0 on failure, with any reason written to error. blockerFloats counts floats, not
// blockers: an outline of 4 corners takes 3 + 4 * 2 = 11.
int build(const float* verts, int vertCount, const int* tris, int triCount, const uint8_t* walkable,
          const float* blockers, int blockerFloats, const float* config, char* error, int errorSize) {
    return sb_nav_build(verts, vertCount, tris, triCount, walkable, blockers, blockerFloats, config, error, errorSize);
}
int describe(int mesh, int32_t* islands, float* bounds) { return sb_nav_describe(mesh, islands, bounds); }
void freeMesh(int mesh) { sb_nav_free_mesh(mesh); }
uint32_t nearest(int mesh, const float* at, const float* extents, float* onMesh, int32_t* polyIndex) {
    return sb_nav_nearest(mesh, at, extents, onMesh, polyIndex);
}
// On false, out must not be read; setPosition() passes it uninitialised.
bool slide(int mesh, uint32_t fromRef, const float* from, const float* to, float* out) {
    return sb_nav_slide(mesh, fromRef, from, to, out) != 0;
}
float pathLength(int mesh, uint32_t fromRef, const float* from, uint32_t toRef, const float* to) {
    return sb_nav_path_length(mesh, fromRef, from, toRef, to);
}
float raycast(int mesh, uint32_t fromRef, const float* from, const float* to) {
    return sb_nav_raycast(mesh, fromRef, from, to);
}
// avoidance holds three numbers per level, so 4 levels need 12 floats.
int createCrowd(int mesh, int maxAgents, float maxAgentRadius, const float* avoidance, int levels, float velBias) {
    return sb_nav_create_crowd(mesh, maxAgents, maxAgentRadius, avoidance, levels, velBias);
}
void freeCrowd(int crowd) { sb_nav_free_crowd(crowd); }
// Returns an index, not a handle: 0 is a valid agent and a negative value means failure.
int addAgent(int crowd, const float* at, const float* params, int updateFlags, int avoidanceType) {
    return sb_nav_add_agent(crowd, at, params, updateFlags, avoidanceType);
}
void updateAgent(int crowd, int index, const float* params, int updateFlags, int avoidanceType) {
    sb_nav_update_agent(crowd, index, params, updateFlags, avoidanceType);
}
void removeAgent(int crowd, int index) { sb_nav_remove_agent(crowd, index); }
bool moveTarget(int crowd, int index, uint32_t ref, const float* at) {
    return sb_nav_move_target(crowd, index, ref, at) != 0;
}
void resetTarget(int crowd, int index, bool stop) { sb_nav_reset_target(crowd, index, stop ? 1 : 0); }
void setAgentPosition(int crowd, int index, const float* at) { sb_nav_set_agent_position(crowd, index, at); }
void update(int crowd, float dt) { sb_nav_update(crowd, dt); }
void readAgent(int crowd, int index, AgentState* out) { sb_nav_read_agent(crowd, index, out); }

} // namespace sb::recast
