#include "engine/core/Scene.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace sb {

namespace {
SceneObject* cloneInto(const SceneObject& src, SceneObject* parent, CopyContext& cc,
                       std::vector<std::unique_ptr<SceneObject>>& out,
                       std::vector<std::pair<const Behaviour*, Behaviour*>>& pairs) {
    auto o = std::make_unique<SceneObject>(src.name);
    SceneObject* raw = o.get();
    raw->tag = src.tag;
    raw->layer = src.layer;
    raw->setActiveFlag(src.activeSelf());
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
} // namespace

std::vector<std::unique_ptr<SceneObject>> cloneTree(const SceneObject& original) {
    std::vector<std::unique_ptr<SceneObject>> out;
    std::vector<std::pair<const Behaviour*, Behaviour*>> pairs;
    CopyContext cc;
    cloneInto(original, nullptr, cc, out, pairs);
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

void Scene::registerObject(std::unique_ptr<SceneObject> o) {
    o->setScene(this);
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

SceneObject* Scene::instantiate(const SceneObject& original, SceneTransform* parent) {
    auto tree = cloneTree(original);
    SceneObject* root = tree.front().get();
    for (auto& o : tree) registerObject(std::move(o));
    if (parent) root->transform().setParent(parent, false);
    else roots_.push_back(&root->transform());
    if (running_ && root->activeInHierarchy()) objectActivated(*root);
    return root;
}

SceneObject* Scene::instantiate(const SceneObject& original, Vec3 position, Quat rotation, SceneTransform* parent) {
    auto tree = cloneTree(original);
    SceneObject* root = tree.front().get();
    for (auto& o : tree) registerObject(std::move(o));
    if (parent) root->transform().setParent(parent, false);
    else roots_.push_back(&root->transform());
    root->transform().setPositionAndRotation(position, rotation);
    if (running_ && root->activeInHierarchy()) objectActivated(*root);
    return root;
}

void Scene::collectSubtree(SceneObject& o, std::vector<SceneObject*>& out) {
    out.push_back(&o);
    for (SceneTransform* c : o.transform().children()) collectSubtree(c->object(), out);
}

void Scene::destroy(SceneObject* object, float delay) {
    if (!object || object->isTemplate()) return;
    if (delay > 0 && engine_) {
        delayed_.push_back({Ref<SceneObject>(object), engine_->time().time + double(delay)});
        return;
    }
    std::vector<SceneObject*> sub;
    collectSubtree(*object, sub);
    for (SceneObject* o : sub) o->markDestroying();
    destroyQueue_.push_back(Ref<SceneObject>(object));
}

void Scene::destroy(Behaviour* behaviour) {
    if (behaviour) behaviourDestroyQueue_.push_back(Ref<Behaviour>(behaviour));
}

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

void Scene::adoptRoot(std::unique_ptr<SceneObject> root, std::vector<std::unique_ptr<SceneObject>> descendants) {
    roots_.push_back(&root->transform());
    registerObject(std::move(root));
    for (auto& d : descendants) registerObject(std::move(d));
}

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

void Scene::bringUp(Behaviour& b) {
    if (!b.created()) {
        b.markCreated();
        live_.push_back(&b);
        b.onCreate();
    }
    if (b.enabled() && !b.enableCalled() && b.object().activeInHierarchy() && !b.isBeingDestroyed()) {
        b.setEnableCalled(true);
        b.onEnable();
    }
}

void Scene::objectActivated(SceneObject& o) {
    if (!o.activeInHierarchy()) return;
    // Behaviours may add or remove components while coming up: walk by index.
    for (size_t i = 0; i < o.behaviours().size(); ++i) bringUp(*o.behaviours()[i]);
    for (size_t i = 0; i < o.transform().children().size(); ++i) objectActivated(o.transform().children()[i]->object());
}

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
    running_ = true;
    // Roots may be added during creation calls: index, not iterator.
    for (size_t i = 0; i < roots_.size(); ++i) {
        SceneObject& o = roots_[i]->object();
        if (o.activeInHierarchy()) objectActivated(o);
    }
}

void Scene::retire(Behaviour& b) {
    if (b.enableCalled()) {
        b.setEnableCalled(false);
        b.onDisable();
    }
    if (b.created()) b.onDestroy();
    if (engine_) {
        engine_->scheduler().stopAll(b);
        engine_->scheduler().cancelAll(b);
    }
    auto it = std::find(live_.begin(), live_.end(), &b);
    if (it != live_.end()) *it = nullptr;
}

void Scene::tearDown(SceneObject& o) {
    for (size_t i = 0; i < o.transform().children().size(); ++i) tearDown(o.transform().children()[i]->object());
    // A destroy call may add components: index, not iterator.
    for (size_t i = 0; i < o.behaviours().size(); ++i) retire(*o.behaviours()[i]);
}

void Scene::processDestroys(double gameTime) {
    for (size_t i = 0; i < delayed_.size();) {
        if (!delayed_[i].object) {
            delayed_.erase(delayed_.begin() + long(i));
        } else if (delayed_[i].at <= gameTime) {
            SceneObject* o = delayed_[i].object.get();
            delayed_.erase(delayed_.begin() + long(i));
            destroy(o);
        } else {
            ++i;
        }
    }
    for (auto& r : behaviourDestroyQueue_) {
        Behaviour* b = r.get();
        if (!b) continue;
        retire(*b);
        b->object().takeBehaviour(b).reset();
    }
    behaviourDestroyQueue_.clear();
    // Destroy calls may request more destroys: loop until the queue is empty.
    while (!destroyQueue_.empty()) {
        std::vector<Ref<SceneObject>> queue;
        queue.swap(destroyQueue_);
        for (auto& r : queue) {
            SceneObject* o = r.get();
            if (!o) continue;
            tearDown(*o);
            std::vector<SceneObject*> sub;
            collectSubtree(*o, sub);
            SceneTransform* parent = o->transform().parent();
            if (parent) {
                auto& ch = const_cast<std::vector<SceneTransform*>&>(parent->children());
                ch.erase(std::find(ch.begin(), ch.end(), &o->transform()));
            } else {
                auto it = std::find(roots_.begin(), roots_.end(), &o->transform());
                if (it != roots_.end()) roots_.erase(it);
            }
            for (SceneObject* s : sub) s->transform().detachAll();
            // Free children before parents is not needed: links are cut above.
            std::erase_if(objects_, [&](const std::unique_ptr<SceneObject>& p) {
                return std::find(sub.begin(), sub.end(), p.get()) != sub.end();
            });
        }
    }
}

void Scene::compact() { std::erase(live_, nullptr); }

void Scene::rootsChanged(SceneTransform& t, SceneTransform* oldParent) {
    if (t.object().isTemplate()) return;
    bool wasRoot = oldParent == nullptr, isRoot = t.parent() == nullptr;
    if (wasRoot && !isRoot) std::erase(roots_, &t);
    if (!wasRoot && isRoot) roots_.push_back(&t);
    if (!running_) return;
    bool wasActive = t.object().activeSelf() && (!oldParent || oldParent->object().activeInHierarchy());
    bool nowActive = t.object().activeInHierarchy();
    if (wasActive && !nowActive) objectDeactivated(t.object());
    if (!wasActive && nowActive) objectActivated(t.object());
}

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
            auto it = std::find_if(objects_.begin(), objects_.end(), [&](auto& p) { return p.get() == s; });
            std::unique_ptr<SceneObject> owned = std::move(*it);
            objects_.erase(it);
            owned->setScene(&next);
            for (auto& b : owned->behaviours()) {
                auto lit = std::find(live_.begin(), live_.end(), b.get());
                if (lit != live_.end()) {
                    *lit = nullptr;
                    next.live_.push_back(b.get());
                }
            }
            next.objects_.push_back(std::move(owned));
        }
    }
}

void Scene::unload() {
    if (running_) {
        for (size_t i = 0; i < roots_.size(); ++i) tearDown(roots_[i]->object());
    }
    running_ = false;
    live_.clear();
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
