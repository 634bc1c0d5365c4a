// The chain runner's head: every tap makes it hop up and forward, and the body
// parts behind it follow one after another like the links of a snake. Parts are
// copies of one template, made children of the head's object, and can be added
// at any time (a pickup's trigger bound to AddBodyPart). The head reports no win
// or loss: the level's other objects decide the outcome.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"

#include <vector>

namespace sb {

class RigidBody3D;

class Gorp_Player : public Behaviour {
public:
    float jumpForce = 10;                       // upward velocity change per tap, units/s
    float forwardForce = 10;                    // forward (world +Z) velocity change per tap, units/s
    float torqueForce = 10;                     // carried in scene data only
    int jumpCount = 0;                          // taps since the last landing on a "Floor" object
    bool grounded = false;                      // in contact with a "Floor" object; carried, not read
    std::vector<Ref<SceneTransform>> bodyParts; // the chain, front to back; entry 0 (the head) from scene data
    float minDistance = 0.25f;                  // the gap, units, that gives the base follow rate
    int beginSize = 0;                          // length of the chain at start, counting entry 0
    float speed = 1;                            // multiplier of the follow rate
    float rotationSpeed = 50;                   // carried in scene data only
    Ref<SceneObject> bodyprefabs;               // template of one body part
    EventList onHop;                            // raised after every tap's hop (a sound, a buzz)

    // Run-time state.
    Ref<RigidBody3D> rb;              // the head's body, taken on creation
    float dis = 0;                    // gap measured in the last follow step, units
    Ref<SceneTransform> curBodyPart;  // part moved in the last follow step
    Ref<SceneTransform> PrevBodyPart; // the part it followed

    // Creation: takes the body on its own object.
    void onCreate() override;
    // First frame: grows the chain to beginSize.
    void onStart() override;
    // Every frame: the follow step; Q held adds a part; a tap hops.
    void onUpdate() override;
    // Touching a "Floor" object lands the head: the tap count starts again.
    void onContactBegin(const Contact& contact) override;
    void onContactEnd(const Contact& contact) override;

    // Appends one copy of bodyprefabs at the last part's world pose.
    void AddBodyPart();
    // One follow step of the whole chain, front to back; the head is left to physics.
    void Move();

    // A longer chain at start is refused (one error line): it would hold the first frame up.
    static constexpr int kMaxBeginSize = 1000;

private:
    void hop();

    // The head's pose when the last follow step ended. The parts hang under the head,
    // so physics moving the head carries them along; each step first puts a part back
    // where that pose left it, so it trails its leader instead of riding on the head.
    Mat4 headLeft_;
    bool headLeftKnown_ = false;
};

} // namespace sb
