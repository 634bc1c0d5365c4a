// A rival of the duck race. Its navigation agent steers it towards the finish
// line while it rides a duck; its own transform follows the agent's planned
// position smoothly instead of letting the agent move it. Without a duck it
// stops using the agent and pushes straight ahead until it finds a duck or
// drowns. A rival that falls more than 50 units behind the player, drowns, or
// loses its duck to the player comes back 30 to 50 units behind the player on a
// fresh duck. Rivals win or lose nothing: they matter through the player's rank,
// the ducks the player can steal and as moving obstacles.
#pragma once

#include "engine/core/Behaviour.h"

#include <string>
#include <vector>

namespace sb {

class NavAgent;
class Pavu_Player;
class RigidBody3D;
class AnimController;
class WorldTextRef;
class ParticleEmitter;

class Pavu_Bot : public Behaviour {
public:
    // Scene data, in registration order.
    float speed = 10;                  // straight-ahead speed while the agent is off, units per second
    float jumpForce = 10;              // upward impulse when the duck is knocked off
    float boostForce = 10;             // forward impulse when a duck is taken
    Ref<SceneObject> duckBasePrefab;   // template copied when a fresh duck is needed
    Ref<SceneObject> curDuck;          // the duck carried, or none
    Ref<SceneObject> botMesh;          // visual model; its parent sinks on drowning
    Ref<WorldTextRef> botName;         // name label shown with the rival
    std::vector<std::string> botNames; // names the label is drawn from
    Ref<ParticleEmitter> splash;       // played when the rival drowns

    // Run-time state (not scene data).
    Ref<NavAgent> agent;             // own agent, taken on creation; on while riding a duck in the race
    Ref<SceneTransform> destination; // transform of the object tagged "Finish", found on creation
    Ref<Pavu_Player> player;         // found by type on creation
    Ref<RigidBody3D> rb;             // own body, taken on creation
    Ref<AnimController> anim;        // the AnimController on botMesh, taken on creation
    Vec3 initDuckLocalPos;           // where every duck taken or spawned sits under the rival
    Vec3 initialMeshPos;             // local position of botMesh's parent on the first frame
    bool canMove = false;            // set when the race starts; from then on it follows its agent

private:
    Vec3 pendingMove_; // the straight-ahead move asked for and not yet stepped
    bool movePending_ = false;

public:
    // Creation: finds its agent, body, animator, destination and the player.
    void onCreate() override;
    // First frame: keeps the starting duck's place, switches the agent off, listens for
    // the race start, picks a name and starts idling at a random phase.
    void onStart() override;
    // Every physics step once moving: blends its position towards the agent's plan.
    void onPhysicsStep() override;
    // Every frame while the player races: repositions when far behind; pushes straight
    // ahead while the agent is off.
    void onUpdate() override;
    // Obstacles knock the duck off.
    void onContactBegin(const Contact& contact) override;
    // A free duck's collider entering the rival, while duckless: take it.
    void onTriggerEnter(Collider3D& other) override;

    // The race has started: the agent takes it to the finish.
    void StartMoving();
    // The duckless player bumped into it: the player takes the duck, the rival is put back.
    void GetHijacked(Pavu_Player* thief);
    // Touched water without a duck: sinks, splashes, and is put back half a second later.
    void Drown();
    void OnObstacle();
    void OnDuck(SceneObject* duck);
    // Back on the course 30 to 50 units behind the player, on a fresh duck if needed.
    void Reposition();
    void SpawnDuck();
    void EnableNav();
    void SetKinematic();

private:
    void aimAgent();
    SceneTransform* meshHolder() const;
    // The body when a physics world moves it; otherwise the transform is moved directly.
    RigidBody3D* simulatedBody() const;
};

} // namespace sb
