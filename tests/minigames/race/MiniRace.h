// A small race world built in code for the rules' edge cases: real physics and
// navigation, a bare interface controller with the race's HUD elements and
// panels, and racers, ducks, zones and platforms made on demand. Objects are
// built switched off and switched on once their fields are set, as the loader
// does, so that their creation calls see the scene data.
#pragma once

#include "app/GameWorld.h"
#include "core/GameManager.h"
#include "engine/anim/AnimController.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/haptics/Haptics.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavSystem.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/CapsuleShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "feedback/Yarb_HapticManager.h"
#include "minigames/race/Pavu_Bot.h"
#include "minigames/race/Pavu_Bouncer.h"
#include "minigames/race/Pavu_DeadZone.h"
#include "minigames/race/Pavu_Finish.h"
#include "minigames/race/Pavu_Player.h"
#include "ui/UIController.h"

#include <string>
#include <vector>

namespace sbtest {

// Riding height of a racer whose duck rests on the mini world's water.
constexpr float kRide = -1.4f;

struct MiniRace {
    MiniRace();
    ~MiniRace();

    void frames(int n);
    void seconds(double s) { frames(int(s * 60 + 0.5)); }

    // The finish line (tagged "Finish") at (0, kRide, z), with a trigger across the course.
    sb::SceneObject* addFinish(float z, bool withConfetti = true);
    // Water (a dead zone) whose top is the ducks' resting level.
    sb::SceneObject* addWater(const std::string& tag = "Respawn");
    // A dead zone standing as a wall across the course at `z`, tall enough for any racer to hit.
    sb::SceneObject* addZoneWall(float z, const std::string& tag);
    // A duck object tagged "Target" with a box collider on its child "Hitbox".
    sb::SceneObject* makeDuck(sb::Vec3 position, bool trigger, sb::SceneTransform* parent = nullptr);
    // The player's swimmer, riding a duck unless `withDuck` is false; without a body
    // it stays exactly where it is put.
    sb::Pavu_Player* addPlayer(sb::Vec3 position, bool withDuck = true, bool withBody = true);
    // A rival, tagged "Bot" on layer 9, with its agent, names and a duck template. A
    // kinematic one is moved only by its behaviour.
    sb::Pavu_Bot* addBot(sb::Vec3 position, bool withDuck = true, float agentSpeed = 10, bool kinematic = false);
    // A static bonus platform whose top is at `top`.
    sb::Pavu_Bouncer* addPlatform(int multiplier, sb::Vec3 centreOfTop, bool withConfetti = true);

    // Haptic presets played, by trace name.
    std::vector<std::string> presets() const;
    int countPreset(const std::string& name) const;

    // Physics and navigation only: no interface canvas, drawing or 2D physics.
    static sb::GameWorldOptions worldOptions();
    sb::GameWorld world{worldOptions()};
    sb::Engine& engine = world.engine();
    sb::PhysicsWorld& physics = *world.physics();
    sb::NavSystem& nav = *world.navigation();
    sb::Haptics& haptics = world.haptics();
    sb::Scene* scene = nullptr;
    sb::GameManager* manager = nullptr;
    sb::UIController* ui = nullptr;
    sb::Yarb_HapticManager* hapticManager = nullptr;
    sb::SceneObject* duckTemplate = nullptr;

private:
    sb::SceneObject* make(const std::string& name, sb::SceneTransform* parent = nullptr);
    sb::AnimController* addAnimator(sb::SceneObject& o, std::vector<sb::AnimParameter> params);
};

} // namespace sbtest
