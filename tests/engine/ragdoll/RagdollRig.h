// A small humanoid built in code for the ragdoll tests and benchmark: eleven body
// parts (hips, spine, head, upper and lower arms and legs) with box and sphere
// colliders, joined by limited ball joints (hips, shoulders, neck) and hinges
// (elbows, knees), and an AnimController with a looping "Idle" that swings the
// arms and a one-second "GetUp" that starts lying on the back and ends standing.
#pragma once

#include "engine/core/Scene.h"
#include "engine/ragdoll/RagdollBlender.h"

#include <string>

namespace sb::ragtest {

constexpr int kRigParts = 11;
constexpr float kRigHipsHeight = 0.92f; // standing, above the character's origin
constexpr float kRigGetUpHipsHeight = 0.25f;

// Builds the character under a new root object at `position`; the blender is on the root.
RagdollBlender* buildRig(Scene& scene, const std::string& name, Vec3 position, float blendTime = 0.5f);

} // namespace sb::ragtest
