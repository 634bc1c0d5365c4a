/*
 * Builds, runs and takes apart the object trees of a scene. An object enters through
 * registerObject(), which gives the scene ownership; once the scene runs, bringUp() gives its
 * behaviours a creation order and updateCalls() moves them between call lists as their state
 * changes. destroy() only marks and queues, and processDestroys() later makes the destroy calls,
 * unlinks and frees. Objects and behaviours carry their own index into these arrays, so code that
 * moves an entry must write the new index back, and the lists must let go of a behaviour before it
 * is freed.
 */
#include "engine/core/Scene.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace sb {

namespace {
// Appends an object ahead of its children, so the first entry of `out` is the root. Behaviours are
// only created here; cloneTree() fills their fields later, because a reference may point to an
// object not copied yet.
SceneObject* cloneInto(const SceneObject& src, SceneObject* parent, CopyContext& cc,
                       std::vector<std::unique_ptr<SceneObject>>& out,
                       std::vector<std::pair<const Behaviour*, Behaviour*>>& pairs) {
    auto o = std::make_unique<SceneObject>(src.name);
    SceneObject* raw = o.get();
    raw->tag = src.tag;
    raw->layer = src.layer;
    raw->setActiveFlag(src.isActiveSelf());
    raw->transform().setLocalPosition(src.transform().localPosition());
    raw->transform().setLocalRotation(src.transform().localRotation());
    raw->transform().setLocalScale(src.transform().localScale());
    cc.map[&src] = raw;
    cc.map[&src.transform()] = &raw->transform();
    if (parent) raw->transform().setParent(&parent->transform(), false);
    out.push_back(std::move(o));
    for (auto& b : src.behaviours()) {
        const TypeInfo* t = b->typeInfo();
        if (!t || !t->create) {
            Log::error("copy of \"" + src.path() + "\": a component has no registration and is left out");
            continue;
        }
        std::unique_ptr<Reflected> made = t->create();
        auto* nb = dynamic_cast<Behaviour*>(made.get());
        if (!nb) continue;
        // Ownership passes to `owned` only once the cast has succeeded; on the `continue` above,
        // `made` still frees the component.
        made.release();
        std::unique_ptr<Behaviour> owned(nb);
        if (!b->enabled()) owned->setEnabled(false);
        cc.map[b.get()] = nb;
        pairs.emplace_back(b.get(), nb);
        raw->addBehaviour(std::move(owned));
    }
    for (SceneTransform* c : src.transform().children()) cloneInto(c->object(), raw, cc, out, pairs);
    return raw;
}
// Creation order across the whole run, so that objects moved into the next scene
// keep their place ahead of everything created there. Main thread only.
uint64_t nextCallOrder = 1;
} // namespace

// Keeps members_ sorted by creation order. The newest behaviour is appended, one that left since
// the last compaction takes its hole back, and another is inserted at its place. A member already
// listed is left alone, so updateCalls() may ask repeatedly.
void CallList::add(Behaviour& b) {
    uint32_t& slot = b.callSlot(kind_);
    if (slot != ~0u) return;
    const uint64_t order = b.callOrder();
    if (orders_.empty() || orders_.back() < order) {
        slot = uint32_t(members_.size());
        members_.push_back(&b);
        orders_.push_back(order);
        reshaped_ = true;
        return;
    }
    auto it = std::lower_bound(orders_.begin(), orders_.end(), order);
    const size_t pos = size_t(it - orders_.begin());
    if (it != orders_.end() && *it == order) { // the hole it left this frame
        // The array neither grows nor moves, so reshaped_ is not needed: a walk that has not
        // reached this slot will find the behaviour there.
        members_[pos] = &b;
        --holes_;
        slot = uint32_t(pos);
        return;
    }
    // With orders 3, 7, 9 and 7 being called (cursor_ 1), order 5 goes to position 1; cursor_
    // becomes 2, still 7, and the walk goes on with 9, so 5 waits for the next walk. Order 8 would
    // go to position 2, leave cursor_ at 1 and be called next.
    orders_.insert(it, order);
    members_.insert(members_.begin() + std::ptrdiff_t(pos), &b);
    for (size_t i = pos; i < members_.size(); ++i)
        if (Behaviour* o = members_[i]) o->callSlot(kind_) = uint32_t(i);
    reshaped_ = true;
    // Joining ahead of the one being called: the walk keeps its place.
    if (cursor_ != kNotVisiting && pos <= cursor_) ++cursor_;
}

// The order stays in orders_, so add() can still search it, and a walk under way skips the null
// entry.
void CallList::remove(Behaviour& b) {
    uint32_t& slot = b.callSlot(kind_);
    if (slot == ~0u) return;
    members_[slot] = nullptr;
    slot = ~0u;
    ++holes_;
}

bool CallList::contains(Behaviour& b) const { return b.callSlot(kind_) != ~0u; }

// Members a, null, c with orders 1, 4, 6 become a, c with 1, 6, and c now holds slot 1. During a
// walk nothing moves, since the walk would lose its place; the holes wait for a later call.
void CallList::compact() {
    if (holes_ == 0 || cursor_ != kNotVisiting) return;
    size_t j = 0;
    for (size_t i = 0; i < members_.size(); ++i) {
        if (Behaviour* b = members_[i]) {
            b->callSlot(kind_) = uint32_t(j);
            members_[j] = b;
            orders_[j++] = orders_[i];
        }
    }
    members_.resize(j);
    orders_.resize(j);
    holes_ = 0;
}

// Writes to each member, so it must run while the behaviours still exist. With reshaped_ set, a
// walk under way reads a count of 0 after the current call and ends.
void CallList::clear() {
    for (Behaviour* b : members_)
        if (b) b->callSlot(kind_) = ~0u;
    members_.clear();
    orders_.clear();
    holes_ = 0;
    reshaped_ = true;
}

std::vector<std::unique_ptr<SceneObject>> cloneTree(const SceneObject& original) {
    std::vector<std::unique_ptr<SceneObject>> out;
    std::vector<std::pair<const Behaviour*, Behaviour*>> pairs;
    CopyContext cc;
    cloneInto(original, nullptr, cc, out, pairs);
    // The map now covers the whole tree, so references to later siblings and children can be
    // remapped too.
    for (auto& pair : pairs) {
        const Behaviour* src = pair.first;
        Behaviour* dst = pair.second;
        src->typeInfo()->forEachField([&](const FieldInfo& f) { f.copy(*dst, *src, cc); });
    }
    return out;
}

Scene::Scene(Engine* engine, std::string name, int buildIndex)
    : engine_(engine), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() { unload(); }

// The slot is the index in objects_, which saves a search when the object is freed or moved.
// Linking the transform to roots_ or a parent is left to the caller.
void Scene::registerObject(std::unique_ptr<SceneObject> o) {
    o->setScene(this);
    o->setSceneSlot(objects_.size());
    objects_.push_back(std::move(o));
}

SceneObject* Scene::createObject(const std::string& name, SceneTransform* parent) {
    auto o = std::make_unique<SceneObject>(name);
    SceneObject* raw = o.get();
    registerObject(std::move(o));
    if (parent) raw->transform().setParent(parent, false);
    else roots_.push_back(&raw->transform());
    return raw;
}

// The copy is registered and linked as a whole before its first creation call. In a scene not yet
// running no call is made here; activate() reaches the copy later from the roots.
SceneObject* Scene::instantiate(const SceneObject& original, SceneTransform* parent) {
    auto tree = cloneTree(original);
    SceneObject* root = tree.front().get();
    for (auto& o : tree) registerObject(std::move(o));
    if (parent) root->transform().setParent(parent, false);
    else roots_.push_back(&root->transform());
    if (running_ && root->isVisible()) objectActivated(*root);
    return root;
}

SceneObject* Scene::instantiate(const SceneObject& original, Vec3 position, Quat rotation, SceneTransform* parent) {
    auto tree = cloneTree(original);
    SceneObject* root = tree.front().get();
    for (auto& o : tree) registerObject(std::move(o));
    if (parent) root->transform().setParent(parent, false);
    else roots_.push_back(&root->transform());
    // The pose is set before objectActivated(), so the creation calls made there can read it.
    root->transform().setPositionAndRotation(position, rotation);
    if (running_ && root->isVisible()) objectActivated(*root);
    return root;
}

// Appends without clearing: a caller that reuses `out` clears it between trees.
void Scene::collectSubtree(SceneObject& o, std::vector<SceneObject*>& out) {
    out.push_back(&o);
    for (SceneTransform* c : o.transform().children()) collectSubtree(c->object(), out);
}

// At time 10 a delay of 2.5 is noted as 12.5, and the object stays unmarked until then. Without an
// engine there is no clock, and the destroy is queued at once.
void Scene::destroy(SceneObject* object, float delay) {
    if (!object || object->isTemplate()) return;
    if (delay > 0 && engine_) {
        delayed_.push_back({Ref<SceneObject>(object), engine_->time().time + double(delay)});
        return;
    }
    std::vector<SceneObject*> sub;
    collectSubtree(*object, sub);
    for (SceneObject* o : sub) {
        // Marked before updateCalls(), which then takes the behaviour out of the frame's lists; it
        // stays in CallLive until retire().
        o->markDestroying();
        for (auto& b : o->behaviours()) updateCalls(*b);
    }
    destroyQueue_.push_back(Ref<SceneObject>(object));
}

void Scene::destroy(Behaviour* behaviour) {
    if (behaviour) behaviourDestroyQueue_.push_back(Ref<Behaviour>(behaviour));
}

// An inactive object is skipped with everything below it. forEachObject() has no early exit, so
// testing `found` keeps the first hit.
SceneObject* Scene::findWithTag(std::string_view tag) const {
    SceneObject* found = nullptr;
    forEachObject(
        [&](SceneObject& o) {
            if (!found && o.tag == tag) found = &o;
        },
        false);
    return found;
}

std::vector<SceneObject*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    forEachObject(
        [&](SceneObject& o) {
            if (o.tag == tag) out.push_back(&o);
        },
        false);
    return out;
}

// "Canvas/Panel/Button" splits into the root "Canvas" and the rest "Panel/Button". Roots may share
// a name: when the rest is not found under one, the next is tried.
SceneObject* Scene::find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (SceneTransform* r : roots_) {
        if (r->object().name != rootName) continue;
        if (slash == std::string_view::npos) return &r->object();
        if (SceneTransform* t = r->find(path.substr(slash + 1))) return &t->object();
    }
    return nullptr;
}

// The transform's address is taken before `root` is moved from. The descendants must already hang
// under the root, as nothing here links them.
void Scene::adoptRoot(std::unique_ptr<SceneObject> root, std::vector<std::unique_ptr<SceneObject>> descendants) {
    roots_.push_back(&root->transform());
    registerObject(std::move(root));
    for (auto& d : descendants) registerObject(std::move(d));
}

// The root must come first. Templates enter neither roots_ nor objects_, so scene walks and
// activate() do not meet them.
SceneObject* Scene::adoptTemplate(std::vector<std::unique_ptr<SceneObject>> tree) {
    if (tree.empty()) return nullptr;
    SceneObject* root = tree.front().get();
    for (auto& o : tree) {
        o->setScene(this);
        o->setTemplate(true);
        templates_.push_back(std::move(o));
    }
    return root;
}

// Repeated calls are harmless, as flags guard both steps. A disabled behaviour gets onCreate but
// no onEnable.
void Scene::bringUp(Behaviour& b) {
    if (!b.created()) {
        b.markCreated(engine_);
        // Needed before the lists are joined, since add() sorts by it.
        b.setCallOrder(nextCallOrder++);
        calls_[CallLive].add(b);
        if (b.hooks() & HookContactCalls) calls_[CallContacts].add(b);
        if (Tracked kind = b.trackedKind(); kind != Tracked::None) tracked_[int(kind)].push_back(&b);
        b.onCreate();
    }
    // Tested after onCreate, which may have disabled the behaviour. The flag is set before
    // onEnable, so a nested bringUp() does not repeat the call.
    if (b.enabled() && !b.enableCalled() && b.object().isVisible() && !b.isBeingDestroyed()) {
        b.setEnableCalled(true);
        b.onEnable();
    }
}

void Scene::objectActivated(SceneObject& o) {
    if (!o.isVisible()) return;
    // Behaviours may add or remove components while coming up: walk by index.
    for (size_t i = 0; i < o.behaviours().size(); ++i) bringUp(*o.behaviours()[i]);
    for (size_t i = 0; i < o.transform().children().size(); ++i) objectActivated(o.transform().children()[i]->object());
}

// enableCalled() pairs each onDisable with an earlier onEnable, so parts of the subtree that were
// already inactive are passed over.
void Scene::objectDeactivated(SceneObject& o) {
    for (size_t i = 0; i < o.behaviours().size(); ++i) {
        Behaviour& b = *o.behaviours()[i];
        if (b.enableCalled()) {
            b.setEnableCalled(false);
            b.onDisable();
        }
    }
    for (size_t i = 0; i < o.transform().children().size(); ++i)
        objectDeactivated(o.transform().children()[i]->object());
}

void Scene::activate() {
    if (running_) return;
    // Set first, so that objects instantiated by creation calls come up at once. If the loop meets
    // them again, bringUp() finds nothing left to do.
    running_ = true;
    // Roots may be added during creation calls: index, not iterator.
    for (size_t i = 0; i < roots_.size(); ++i) {
        SceneObject& o = roots_[i]->object();
        if (o.isVisible()) objectActivated(o);
    }
}

// Marked before the calls, so a nested retire() returns at once. onDestroy is made only if the
// behaviour was created.
void Scene::retire(Behaviour& b) {
    if (b.retired()) return; // in a subtree whose descendant was torn down first
    b.markRetired();
    if (b.enableCalled()) {
        b.setEnableCalled(false);
        b.onDisable();
    }
    if (b.created()) b.onDestroy();
    leaveCalls(b);
    if (retiring_) {
        // A batch: one pass over the scheduler and the tracked lists at its end.
        retiredScheduled_ |= b.scheduled();
        // Kinds 1 and 3 give 2 | 8 = 10, so endRetiring() sweeps just those two lists. The mask
        // has room for 32 kinds.
        if (Tracked kind = b.trackedKind(); kind != Tracked::None) retiredTracked_ |= 1u << int(kind);
        return;
    }
    if (engine_ && b.scheduled()) {
        engine_->scheduler().stopAll(b);
        engine_->scheduler().cancelAll(b);
    }
    untrack(b);
}

void Scene::untrack(Behaviour& b) {
    if (Tracked kind = b.trackedKind(); kind != Tracked::None) std::erase(tracked_[int(kind)], &b);
}

// Batches must not nest: a second start would forget what the first has gathered.
void Scene::beginRetiring() {
    retiring_ = true;
    retiredScheduled_ = false;
    retiredTracked_ = 0;
}

// Must run before the retired behaviours are freed, because the sweep reads retired() through the
// listed pointers.
void Scene::endRetiring() {
    retiring_ = false;
    if (engine_ && retiredScheduled_) engine_->scheduler().stopRetired();
    for (int k = 0; k < int(Tracked::Count); ++k)
        if (retiredTracked_ & (1u << k)) std::erase_if(tracked_[k], [](const Behaviour* b) { return b->retired(); });
    retiredScheduled_ = false;
    retiredTracked_ = 0;
}

// For R/A/X and R/B the chains part at index 1, so the children of R are searched and whichever of
// A and B is met first decides. An ancestor precedes its descendants; an object does not precede
// itself.
bool Scene::comesBefore(const SceneObject& a, const SceneObject& b) const {
    // Ancestor chains, root first; the first place they part decides.
    const SceneTransform* ca[64];
    const SceneTransform* cb[64];
    auto chain = [](const SceneObject& o, const SceneTransform** out) {
        int n = 0;
        for (const SceneTransform* t = &o.transform(); t; t = t->parent()) n++;
        int depth = n;
        // Counting down from the depth puts the root at out[0]. Entries from 64 on are not stored,
        // but the full depth is returned for the caller to test.
        for (const SceneTransform* t = &o.transform(); t; t = t->parent())
            if (--n < 64) out[n] = t;
        return depth;
    };
    const int na = chain(a, ca), nb = chain(b, cb);
    if (na > 64 || nb > 64) return false; // deeper than any scene we accept; order unknown
    int i = 0;
    while (i < na && i < nb && ca[i] == cb[i]) ++i;
    if (i == na || i == nb) return na < nb; // one is an ancestor of the other
    const auto& siblings = i == 0 ? roots_ : ca[i - 1]->children();
    for (const SceneTransform* t : siblings) {
        if (t == ca[i]) return true;
        if (t == cb[i]) return false;
    }
    return false;
}

void Scene::leaveCalls(Behaviour& b) {
    for (CallList& list : calls_) list.remove(b);
}

// An enabled behaviour with HookUpdate waits in CallPending until started() is true, then changes
// to CallUpdate. Contact calls depend on neither being enabled nor started.
void Scene::updateCalls(Behaviour& b) {
    if (!b.created() || !calls_[CallLive].contains(b)) return; // not running here, or retired
    const bool inFrame = b.enableCalled() && !b.isBeingDestroyed();
    const bool going = inFrame && b.started();
    auto set = [&](CallKind kind, bool on) {
        if (on) calls_[kind].add(b);
        else calls_[kind].remove(b);
    };
    set(CallPending, inFrame && !b.started());
    set(CallUpdate, going && (b.hooks() & HookUpdate));
    set(CallLateUpdate, going && (b.hooks() & HookLateUpdate));
    set(CallPhysicsStep, going && (b.hooks() & HookPhysicsStep));
    set(CallContacts, !b.isBeingDestroyed() && (b.hooks() & HookContactCalls));
}

// Children go first, so a parent's destroy calls come after those of its descendants.
void Scene::tearDown(SceneObject& o) {
    for (size_t i = 0; i < o.transform().children().size(); ++i) tearDown(o.transform().children()[i]->object());
    // A destroy call may add components: index, not iterator.
    for (size_t i = 0; i < o.behaviours().size(); ++i) retire(*o.behaviours()[i]);
}

void Scene::processDestroys(double gameTime) {
    // Due delayed destroys in the order they were asked for; the rest keep theirs.
    // One pass, however many fall due together.
    std::vector<SceneObject*> due;
    // An entry for 12.5 is due once gameTime reaches 12.5; one whose object is already gone is
    // dropped.
    std::erase_if(delayed_, [&](const Delayed& d) {
        if (!d.object) return true;
        if (d.at > gameTime) return false;
        due.push_back(d.object.get());
        return true;
    });
    // With no delay this lands in destroyQueue_, which the loop below empties in this same call.
    for (SceneObject* o : due) destroy(o);
    if (!behaviourDestroyQueue_.empty()) {
        std::vector<Ref<Behaviour>> queue;
        // Behaviour destroys requested during these calls go to the emptied queue and wait for the
        // next processDestroys().
        queue.swap(behaviourDestroyQueue_);
        beginRetiring();
        for (auto& r : queue)
            if (Behaviour* b = r.get()) retire(*b);
        endRetiring();
        // A separate pass, since endRetiring() still reads the behaviours. Each Ref is asked again
        // because a behaviour queued twice is gone by its second turn.
        for (auto& r : queue)
            if (Behaviour* b = r.get()) b->object().takeBehaviour(b).reset();
    }
    // Destroy calls may request more destroys: loop until the queue is empty. Each
    // round makes every destroy call first, then takes the trees out of their lists
    // and frees them, each list compacted once.
    bool freedObjects = false;
    std::vector<SceneObject*> leaving;
    std::vector<SceneTransform*> parents;
    std::vector<SceneObject*> sub;
    while (!destroyQueue_.empty()) {
        std::vector<Ref<SceneObject>> queue;
        queue.swap(destroyQueue_);
        beginRetiring();
        for (auto& r : queue)
            if (SceneObject* o = r.get()) tearDown(*o);
        endRetiring();
        leaving.clear();
        for (auto& r : queue) {
            SceneObject* o = r.get();
            if (!o || o->transform().leaving_) continue;
            // All flags are set before the nesting test reads them. A queue of A, A/B, C, C gives
            // A, B, C here and A, C after that test.
            o->transform().leaving_ = true;
            leaving.push_back(o);
        }
        // A tree inside another one that leaves goes with it.
        std::erase_if(leaving, [](SceneObject* o) {
            for (SceneTransform* t = o->transform().parent(); t; t = t->parent())
                if (t->leaving_) return true;
            return false;
        });
        parents.clear();
        bool rootsLeaving = false;
        for (SceneObject* o : leaving) {
            SceneTransform* parent = o->transform().parent();
            if (!parent) rootsLeaving = true;
            else if (!parent->childrenLeaving_) {
                // Notes each parent once, so one that loses 100 children has its list swept once.
                parent->childrenLeaving_ = true;
                parents.push_back(parent);
            }
        }
        auto isLeaving = [](const SceneTransform* t) { return t->leaving_; };
        for (SceneTransform* p : parents) {
            std::erase_if(p->children_, isLeaving);
            p->childrenLeaving_ = false;
        }
        if (rootsLeaving) std::erase_if(roots_, isLeaving);
        for (SceneObject* o : leaving) {
            sub.clear();
            // Gathered before detachAll(), because the search follows the child links.
            collectSubtree(*o, sub);
            for (SceneObject* s : sub) s->transform().detachAll();
            // The slots left empty are closed once below, so a teardown stays linear.
            for (SceneObject* s : sub) objects_[s->sceneSlot()].reset();
            freedObjects = true;
        }
    }
    // No index has moved during the rounds, so sceneSlot() stayed right throughout, also for
    // objects created meanwhile at the end of objects_.
    if (freedObjects) compactObjects();
}

void Scene::compactObjects() {
    size_t j = 0;
    for (size_t i = 0; i < objects_.size(); ++i) {
        if (!objects_[i]) continue;
        objects_[i]->setSceneSlot(j);
        if (i != j) objects_[j] = std::move(objects_[i]);
        ++j;
    }
    objects_.resize(j);
}

void Scene::compact() {
    for (CallList& list : calls_) list.compact();
}

// Expects `t` to hang under its new parent already. Its visibility before the move is worked out
// from its own flag and the old parent.
void Scene::rootsChanged(SceneTransform& t, SceneTransform* oldParent) {
    if (t.object().isTemplate()) return;
    bool wasRoot = oldParent == nullptr, isRoot = t.parent() == nullptr;
    if (wasRoot && !isRoot) std::erase(roots_, &t);
    if (!wasRoot && isRoot) roots_.push_back(&t);
    if (!running_) return;
    bool wasActive = t.object().isActiveSelf() && (!oldParent || oldParent->object().isVisible());
    bool nowActive = t.object().isVisible();
    if (wasActive && !nowActive) objectDeactivated(t.object());
    if (!wasActive && nowActive) objectActivated(t.object());
}

// Survivors move without disable, destroy or creation calls. Only roots are asked whether they
// survive; their subtrees follow.
void Scene::moveSurvivorsTo(Scene& next) {
    std::vector<SceneTransform*> keep;
    for (SceneTransform* r : roots_)
        if (r->object().survivesSceneChange() && !r->object().isBeingDestroyed()) keep.push_back(r);
    for (SceneTransform* r : keep) {
        std::vector<SceneObject*> sub;
        collectSubtree(r->object(), sub);
        std::erase(roots_, r);
        next.roots_.push_back(r);
        for (SceneObject* s : sub) {
            std::unique_ptr<SceneObject> owned = std::move(objects_[s->sceneSlot()]);
            for (auto& b : owned->behaviours()) {
                if (!calls_[CallLive].contains(*b)) continue;
                // A behaviour has one slot per call kind, whichever scene owns the list. It must
                // leave here first, or add() in `next` would take it for a member and return.
                leaveCalls(*b);
                untrack(*b);
                next.calls_[CallLive].add(*b);
                if (Tracked kind = b->trackedKind(); kind != Tracked::None) next.tracked_[int(kind)].push_back(b.get());
                next.updateCalls(*b);
            }
            next.registerObject(std::move(owned));
        }
    }
    if (!keep.empty()) {
        compactObjects();
        compact();
    }
}

void Scene::unload() {
    if (running_) {
        beginRetiring();
        for (size_t i = 0; i < roots_.size(); ++i) tearDown(roots_[i]->object());
        endRetiring();
    }
    running_ = false;
    // Cleared before the objects are freed, since clear() writes to the behaviours.
    for (CallList& list : calls_) list.clear();
    for (auto& list : tracked_) list.clear();
    roots_.clear();
    destroyQueue_.clear();
    delayed_.clear();
    behaviourDestroyQueue_.clear();
    for (auto& o : objects_) o->transform().detachAll();
    for (auto& o : templates_) o->transform().detachAll();
    objects_.clear();
    templates_.clear();
}

} // namespace sb
