// Mass properties of closed meshes, for turning pieces into bodies: a piece's
// mass follows its volume and its body sits at its centroid.
#pragma once

#include "engine/draw/MeshData.h"

namespace sb {

struct VolumeProperties {
    float volume = 0; // signed: positive for outward-facing triangles
    Vec3 centroid;    // centre of the enclosed volume
};

// Volume and centroid of a closed mesh, summed in double precision about the
// bounds' centre (so meshes far from the origin keep their precision). For a mesh
// that encloses no volume (flat, open with no net volume) the centroid falls back
// to the area-weighted centre of its triangles, then to the mean of its positions;
// an empty mesh gives zero for both.
VolumeProperties volumeProperties(const MeshData& mesh);

inline float meshVolume(const MeshData& mesh) { return volumeProperties(mesh).volume; }
inline Vec3 meshCentroid(const MeshData& mesh) { return volumeProperties(mesh).centroid; }

// Moves the positions so the centroid is at the origin and returns the old
// centroid: place the piece's object there and it looks unmoved, with its body
// turning about its centre of mass.
Vec3 recentreMesh(MeshData& mesh);

} // namespace sb
