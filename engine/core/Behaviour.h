// Base of every behaviour and engine component attached to a SceneObject.
//
// The engine calls, in the frame order every behaviour relies on:
//   onCreate       once, when its object first becomes active in a loaded scene (or is copied
//                  from a template while active), in scene order; enabled or not.
//   onEnable       after onCreate and whenever it becomes enabled and active again.
//   onStart        once, on the first frame after creation, before any per-frame call.
//   onPhysicsStep  every fixed physics step, before the physics engine's step.
//   onContact*/onTrigger*  after the physics engine's step, to both objects' behaviours.
//   onPointerDown/Up  a press / release of the primary pointer on its object's collider
//                  or interface element.
//   onUpdate       every frame.
//   onLateUpdate   every frame, after all onUpdate calls and the sequences.
//   onDisable      when it becomes disabled or inactive, and before onDestroy.
//   onDestroy      when its object or itself is destroyed (at the end of a frame).
//   onApplicationPause(paused)  when the application loses (true) or regains focus.
// Defaults do nothing and cost nothing: a call a class does not override is
// dropped from the engine's lists after its first invocation (the contact and
// trigger calls already when it is made: see madeAs). The scene keeps one list per
// kind of call (first frame pending, per frame, late per frame, physics step,
// contacts) of the behaviours that take it, in creation order; a frame visits only
// those.
#pragma once

#include "engine/core/Assert.h"
#include "engine/core/Reflection.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace sb {

class Engine;
class Scene;
class SceneObject;
class SceneTransform;
class Collider3D;
struct Time;
class Input;

// One contact reported to a behaviour; valid only during the call.
struct Contact {
    Collider3D* collider = nullptr;    // the other object's collider
    Collider3D* ownCollider = nullptr; // this object's collider involved
    SceneObject* other = nullptr;      // the other collider's object
    Vec3 point;                        // a contact point in world space
    Vec3 normal;                       // pointing from the other object towards this one
    Vec3 relativeVelocity;
};

// The scene's per-call lists a behaviour can be in (see Scene's CallList).
enum CallKind : uint32_t {
    CallLive,        // every created behaviour not yet destroyed
    CallPending,     // enabled and active, first-frame call not yet made
    CallUpdate,      // per frame
    CallLateUpdate,  // late per frame
    CallPhysicsStep, // every physics step
    CallContacts,    // with a contact or trigger call, from creation to destroy (enabled or not)
    CallKindCount,
};

// Kinds of behaviour that engine systems look up every frame (the main camera,
// the interface canvases): the scene keeps each kind's created ones in a short
// list, so that no lookup walks the scene.
enum class Tracked : int {
    None = -1,
    Camera,
    Canvas,
    Count,
};

// What the drawing (the render walk, the interface list) does with a behaviour.
// One virtual call answers it for each behaviour of each drawn object, every
// frame; a test of its type would compare class names up its chain of bases for
// every kind asked about.
enum class DrawRole : uint8_t {
    None,
    Render,    // a RenderComponent (mesh holder, renderer, line, text, outline, light)
    Particles, // a ParticleEmitter
    Animator,  // an AnimController
    Camera,    // a ViewCamera
    UiImage,   // an interface image
    UiText,    // an interface text
};

enum Hook : uint32_t {
    HookUpdate = 1u << 0,
    HookLateUpdate = 1u << 1,
    HookPhysicsStep = 1u << 2,
    HookStart = 1u << 3,
    HookContactBegin = 1u << 4,
    HookContactEnd = 1u << 5,
    HookTriggerEnter = 1u << 6,
    HookTriggerExit = 1u << 7,
    HookPointerDown = 1u << 8,
    HookPointerUp = 1u << 9,
    HookPause = 1u << 10,
    HookAll = 0x7ffu,
    HookContactCalls = HookContactBegin | HookContactEnd | HookTriggerEnter | HookTriggerExit,
};

class Behaviour : public Reflected {
public:
    Behaviour() = default;
    ~Behaviour() override = default;

    // Behaviours come from pools by size, in creation order, so that the frame's
    // walk over them reads memory in order rather than all over the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onStart() { hooks_ &= ~HookStart; }
    virtual void onUpdate() { hooks_ &= ~HookUpdate; }
    virtual void onLateUpdate() { hooks_ &= ~HookLateUpdate; }
    virtual void onPhysicsStep() { hooks_ &= ~HookPhysicsStep; }
    virtual void onContactBegin(const Contact&) { hooks_ &= ~HookContactBegin; }
    virtual void onContactEnd(const Contact&) { hooks_ &= ~HookContactEnd; }
    virtual void onTriggerEnter(Collider3D&) { hooks_ &= ~HookTriggerEnter; }
    virtual void onTriggerExit(Collider3D&) { hooks_ &= ~HookTriggerExit; }
    virtual void onPointerDown() { hooks_ &= ~HookPointerDown; }
    virtual void onPointerUp() { hooks_ &= ~HookPointerUp; }
    virtual void onApplicationPause(bool) { hooks_ &= ~HookPause; }
    virtual void onDestroy() {}

    SceneObject& object() const {
        SB_ASSERT(object_, "a behaviour is used before it is attached to an object");
        return *object_;
    }
    SceneTransform& transform() const;
    Scene& scene() const;
    Engine& engine() const;
    // Read by most per-frame calls: one load once created.
    Time& time() const { return time_ ? *time_ : sceneTime(); }
    Input& input() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled, and its object active together with all its ancestors.
    bool isEnabledAndVisible() const;
    bool isBeingDestroyed() const;

    // Starts a timed sequence owned by this behaviour; its first step runs now.
    TaskHandle startSequence(Task task);
    void stopAllSequences();
    // Calls the registered operation `op` after `delay` seconds of game time.
    // Each call schedules its own run. An unknown name logs one error line.
    void invoke(std::string_view op, float delay);
    void cancelInvokes();

    // Logs one error line naming the scene, the object's path, the behaviour type and
    // the field: scene "Race", object "GameRoot/Player", Pavu_Player.rb: <reason>.
    void fieldError(std::string_view field, std::string_view reason) const;
    // As fieldError, at most once per behaviour instance and field: for a check that
    // runs every frame or on every call. True when it logged. Allocates only then.
    bool fieldErrorOnce(std::string_view field, std::string_view reason) const;
    // The type name as registered ("GameController").
    std::string_view typeName() const;

    // The list of its scene it belongs in, if any (see Tracked).
    virtual Tracked trackedKind() const { return Tracked::None; }
    // What the drawing does with it (see DrawRole).
    virtual DrawRole drawRole() const { return DrawRole::None; }

    // Engine bookkeeping.
    uint32_t hooks() const { return hooks_; }
    bool created() const { return created_; }
    bool started() const { return started_; }
    void attach(SceneObject* o) { object_ = o; }
    // Created in a scene of `engine` (null for one read without an engine).
    void markCreated(Engine* engine);
    void markStarted();
    bool enableCalled() const { return enableCalled_; }
    // Enabled and active with its enable call made; moves it in the scene's lists.
    void setEnableCalled(bool on);
    // Creation order in the running game, and the slot in each of its scene's lists.
    uint64_t callOrder() const { return callOrder_; }
    void setCallOrder(uint64_t order) { callOrder_ = order; }
    uint32_t& callSlot(CallKind kind) { return callSlots_[kind]; }
    // Set once it has started a sequence or a delayed call: only then does a destroy
    // ask the scheduler to stop them.
    bool scheduled() const { return scheduled_; }
    void markScheduled() { scheduled_ = true; }
    // Set once its destroy call is made: it takes no engine call again.
    bool retired() const { return retired_; }
    void markRetired() { retired_ = true; }
    // Drops a call it turned out not to override from its scene's list.
    void dropHook(CallKind kind, uint32_t hook) {
        if (!(hooks_ & hook)) dropFromList(kind);
    }
    // Made as a T (in code or from its registration): the contact and trigger calls
    // T does not override are dropped at once, so that a physics world knows from
    // the start whether anything listens for contacts.
    template <class T>
    void madeAs() {
        hooks_ &= ~HookContactCalls | overriddenContactHooks<T>();
    }
    // The contact and trigger calls that T, or a class between it and Behaviour,
    // overrides. One that cannot be asked about (a private override) counts.
    template <class T>
    static constexpr uint32_t overriddenContactHooks() {
        using ContactCall = void (Behaviour::*)(const Contact&);
        using TriggerCall = void (Behaviour::*)(Collider3D&);
        uint32_t hooks = 0;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::onContactBegin), ContactCall>; })
            hooks |= HookContactBegin;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::onContactEnd), ContactCall>; })
            hooks |= HookContactEnd;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::onTriggerEnter), TriggerCall>; })
            hooks |= HookTriggerEnter;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::onTriggerExit), TriggerCall>; })
            hooks |= HookTriggerExit;
        return hooks;
    }

private:
    void dropFromList(CallKind kind);
    Time& sceneTime() const;

    // What the per-frame walk reads first: the hooks and the way to the frame's time.
    uint32_t hooks_ = HookAll;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enableCalled_ = false;
    Time* time_ = nullptr;     // its engine's, once created (time() without the object)
    Engine* engine_ = nullptr; // its scene's, once created
    SceneObject* object_ = nullptr;
    uint64_t callOrder_ = 0;
    uint32_t callSlots_[CallKindCount] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
    bool scheduled_ = false;
    bool retired_ = false;
    // Fields fieldErrorOnce has logged; made on the first one.
    mutable std::unique_ptr<std::vector<std::string>> reportedFields_;
};

} // namespace sb

// Behaviours reach their object at every turn, and field registration needs the
// object's reference lookups: bring the object model in with the base class.
#include "engine/core/SceneObject.h"
