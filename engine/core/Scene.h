// A loaded scene: owns its objects and template trees, and dispatches the
// engine calls to its behaviours in creation order.
#pragma once

#include "engine/core/Assert.h"
#include "engine/core/SceneObject.h"

#include <memory>
#include <string>
#include <vector>

namespace sb {

class Engine;

// Copies an object tree with all its fields, without running it: the root first,
// then its descendants depth first. References into the tree are remapped.
std::vector<std::unique_ptr<SceneObject>> cloneTree(const SceneObject& original);

// The behaviours that take one kind of engine call, in creation order. Entries of
// removed behaviours stay as holes (keeping the order searchable) until the end of
// the frame compacts them, and only then. A behaviour that joins while the list is
// being visited is called this frame exactly when it comes after the one being
// called, as if the frame walked every behaviour in creation order.
//
// The walk reads one pointer per member from a dense array and nothing else of the
// list: the creation orders that keep it sorted sit in an array of their own, read
// only when a member joins. The walk keeps its place and the array's bounds in
// registers; a change to the array during a call (rare) is told to it through a
// flag it reads after each call, and it takes its place and bounds anew.
class CallList {
public:
    explicit CallList(CallKind kind) : kind_(kind) {}

    void add(Behaviour& b);
    // Constant time: the behaviour keeps its slot.
    void remove(Behaviour& b);
    bool contains(Behaviour& b) const;
    // Visits every member in order; `fn` may add and remove members.
    template <class F>
    void visit(F&& fn) {
        Behaviour* const* slots = members_.data();
        size_t count = members_.size();
        for (size_t i = 0; i < count; ++i) {
            Behaviour* b = slots[i];
            if (!b) continue;
            cursor_ = i;
            fn(*b);
            if (reshaped_) [[unlikely]] {
                reshaped_ = false;
                i = cursor_; // moved on by joins ahead of it
                slots = members_.data();
                count = members_.size();
            }
        }
        cursor_ = kNotVisiting;
    }
    void compact();
    void clear();
    size_t size() const { return members_.size() - holes_; }
    // Every slot in order, holes (nullptr) included.
    const std::vector<Behaviour*>& slots() const { return members_; }

private:
    static constexpr size_t kNotVisiting = ~size_t(0);
    std::vector<Behaviour*> members_; // nullptr: a hole left by a removal
    std::vector<uint64_t> orders_;    // creation order of each slot, holes' included
    size_t holes_ = 0;
    size_t cursor_ = kNotVisiting; // the slot being called while visiting
    bool reshaped_ = false;        // the array grew or moved since the walk last looked
    CallKind kind_;
};

class Scene {
public:
    Scene(Engine* engine, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    Engine& engine() const {
        SB_ASSERT(engine_, "a scene without an engine (read by the validator) is asked for its engine");
        return *engine_;
    }
    bool hasEngine() const { return engine_ != nullptr; }
    // The data file this scene was read from ("" when made in code).
    std::string sourcePath;

    // A new, active object (a root unless `parent` is given).
    SceneObject* createObject(const std::string& name, SceneTransform* parent = nullptr);
    // Copies a template tree (a prefab or any object) with all its fields; references
    // inside the copy point to the copies, references outside keep their targets.
    SceneObject* instantiate(const SceneObject& original, SceneTransform* parent = nullptr);
    SceneObject* instantiate(const SceneObject& original, Vec3 position, Quat rotation,
                             SceneTransform* parent = nullptr);
    // Deferred to the end of the frame (after `delay` seconds of game time when given);
    // until then the object stays, flagged as being destroyed.
    void destroy(SceneObject* object, float delay = 0);
    // Takes a behaviour or engine component (a rigid body, a joint, ...) off its object
    // at the end of the frame, safe from any engine call, contact calls included; until
    // then it keeps working. A component that must stop at once is disabled first.
    void destroy(Behaviour* behaviour);

    const std::vector<SceneTransform*>& roots() const { return roots_; }
    // Depth-first over every object in scene order. `fn` may create objects (a
    // listener that spawns an effect): roots are walked by index, like children.
    template <class F>
    void forEachObject(F&& fn, bool includeInactive = true) const {
        for (size_t i = 0; i < roots_.size(); ++i) walk(*roots_[i], fn, includeInactive);
    }
    // First behaviour of type T on an active object, in scene order.
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        T* found = nullptr;
        forEachObject(
            [&](SceneObject& o) {
                if (!found) found = o.getComponent<T>();
            },
            includeInactive);
        return found;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        forEachObject(
            [&](SceneObject& o) {
                for (T* t : o.getComponents<T>()) out.push_back(t);
            },
            includeInactive);
        return out;
    }
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    // "Root/Child/Grandchild".
    SceneObject* find(std::string_view path) const;
    size_t objectCount() const { return objects_.size(); }

    // --- engine side ---------------------------------------------------------------
    // Takes an object tree built by the loader (not yet running).
    void adoptRoot(std::unique_ptr<SceneObject> root, std::vector<std::unique_ptr<SceneObject>> descendants);
    // Keeps a template tree (a prefab) as a model: it takes no engine calls.
    SceneObject* adoptTemplate(std::vector<std::unique_ptr<SceneObject>> tree);
    // Creation and enable calls for every active object, in scene order.
    void activate();
    bool running() const { return running_; }
    // Creation/enable of one behaviour whose object became active (or was added).
    void bringUp(Behaviour& b);
    void objectActivated(SceneObject& o);
    void objectDeactivated(SceneObject& o);
    void registerObject(std::unique_ptr<SceneObject> o);
    // The behaviours taking one kind of call, in creation order.
    CallList& calls(CallKind kind) { return calls_[kind]; }
    // The created behaviours of one tracked kind, in creation order (enabled or not).
    const std::vector<Behaviour*>& tracked(Tracked kind) const { return tracked_[int(kind)]; }
    // True when `a` comes before `b` in scene order (depth first from the roots).
    bool comesBefore(const SceneObject& a, const SceneObject& b) const;
    // Puts a behaviour in exactly the lists its state calls for.
    void updateCalls(Behaviour& b);
    // Runs due delayed destroys and the destroys requested this frame.
    void processDestroys(double gameTime);
    // Moves the objects that survive a scene change into `next`.
    void moveSurvivorsTo(Scene& next);
    // Tears everything down: disable and destroy calls, then frees.
    void unload();
    void compact();

private:
    template <class F>
    static void walk(SceneTransform& t, F& fn, bool includeInactive) {
        SceneObject& o = t.object();
        if (!includeInactive && !o.isActiveSelf()) return;
        fn(o);
        // Children may be added while walking: index, not iterator.
        for (size_t i = 0; i < t.children().size(); ++i) walk(*t.children()[i], fn, includeInactive);
    }
    void collectSubtree(SceneObject& o, std::vector<SceneObject*>& out);
    void tearDown(SceneObject& o);
    // Disable and destroy calls, sequences stopped, out of the frame's list.
    void retire(Behaviour& b);
    void leaveCalls(Behaviour& b);
    void untrack(Behaviour& b);
    // Between these, retired behaviours leave the scheduler and the tracked lists in
    // one pass at the end rather than one search each.
    void beginRetiring();
    void endRetiring();
    void compactObjects();

    Engine* engine_;
    std::string name_;
    int buildIndex_;
    bool running_ = false;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<std::unique_ptr<SceneObject>> templates_;
    std::vector<SceneTransform*> roots_;
    CallList calls_[CallKindCount] = {CallList(CallLive),       CallList(CallPending),     CallList(CallUpdate),
                                      CallList(CallLateUpdate), CallList(CallPhysicsStep), CallList(CallContacts)};
    std::vector<Behaviour*> tracked_[int(Tracked::Count)];
    std::vector<Ref<SceneObject>> destroyQueue_;
    struct Delayed {
        Ref<SceneObject> object;
        double at;
    };
    std::vector<Delayed> delayed_;
    std::vector<Ref<Behaviour>> behaviourDestroyQueue_;
    bool retiring_ = false;
    bool retiredScheduled_ = false;
    uint32_t retiredTracked_ = 0; // bit per Tracked kind
    friend class SceneTransform;
    void rootsChanged(SceneTransform& t, SceneTransform* oldParent);
};

} // namespace sb
