// The meshes every scene can name without a file: a unit box, a sphere of
// diameter 1, a capsule and a cylinder 2 high and 1 across (standing on Y), a
// 10 x 10 ground plane facing +Y, and a 1 x 1 quad in the X-Y plane facing -Z
// (towards a camera that looks along +Z). All are centred on the origin, have
// normals and uvs, and are wound clockwise seen from outside, as the drawing
// back end and MeshData::volume() expect in our left-handed world.
#pragma once

#include "engine/draw/MeshData.h"

#include <array>
#include <cstdint>
#include <memory>

namespace sb {

enum class BuiltinMesh : uint8_t { None, Box, Sphere, Capsule, Cylinder, Plane, Quad };

inline constexpr std::array<const char*, 7> kBuiltinMeshNames{"none",     "box",   "sphere", "capsule",
                                                              "cylinder", "plane", "quad"};
inline const std::array<const char*, 7>& enumNames(BuiltinMesh) { return kBuiltinMeshNames; }

// A new copy of a built-in mesh (empty for None), for code that edits it or
// hands it to physics.
MeshData makeBuiltinMesh(BuiltinMesh kind);

// The one shared, never-changing instance of a built-in mesh (null for None),
// made on first use; thread-safe. Its version stays the same for the whole run.
const std::shared_ptr<const MeshData>& builtinMesh(BuiltinMesh kind);
uint32_t builtinMeshVersion(BuiltinMesh kind);

// A mesh version never handed out before in this run. The drawing back end
// keys uploaded meshes by address and version, so a mesh freed and another
// allocated at the same address can never be mistaken for each other.
uint32_t newMeshVersion();

} // namespace sb
