// Builds a navigation mesh from a level's triangle soup with Recast.
#pragma once

#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavTypes.h"

namespace sb {

class NavMeshBuilder {
public:
    // Voxelises `geometry`, keeps what an agent of the settings' size can
    // stand on and turns it into polygons. Runs on the calling thread and
    // touches nothing else. On success logs one info line (polygons, islands);
    // on failure (bad geometry or settings, no walkable surface, a Recast step
    // that gives up) logs one error line naming the reason and returns an
    // empty mesh.
    static NavMesh build(const NavGeometry& geometry, const NavBuildSettings& settings = {});
    // The same build without its log line, for a thread that must not log:
    // `error` is empty on success, else the reason. report() logs the line
    // build() would have.
    static NavMesh buildSilently(const NavGeometry& geometry, const NavBuildSettings& settings, std::string& error);
    static void report(const NavMesh& mesh, const std::string& error);
};

} // namespace sb
