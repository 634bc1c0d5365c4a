/*
 * Holds the parts of a scene node that depend on its place in the tree and its scene. Visibility
 * is worked out by walking up the parents, and switching or adding behaviours consults it before
 * notifying the scene.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Scene.h"

#include <algorithm>

namespace sb {

SceneObject::~SceneObject() {
    // Behaviours die before the transform so that their Refs to it turn empty in order.
    behaviours_.clear();
}

bool SceneObject::isVisible() const {
    for (const SceneTransform* t = &transform_; t; t = t->parent())
        if (!t->object().active_) return false;
    return true;
}

void SceneObject::setActive(bool on) {
    if (on == active_) return;
    bool wasActive = isVisible();
    active_ = on;
    bool nowActive = isVisible();
    // Without a scene, in a template, or under an inactive ancestor, only the flag is stored and
    // no calls go out.
    if (!scene_ || template_ || wasActive == nowActive) return;
    if (nowActive) scene_->objectActivated(*this);
    else scene_->objectDeactivated(*this);
}

void SceneObject::addBehaviour(std::unique_ptr<Behaviour> b) {
    b->attach(this);
    Behaviour* raw = b.get();
    behaviours_.push_back(std::move(b));
    if (scene_ && !template_ && scene_->running() && isVisible()) scene_->bringUp(*raw);
}

// Ownership passes to the caller, without any shutdown calls from here; null when this object
// doesn't hold it.
std::unique_ptr<Behaviour> SceneObject::takeBehaviour(Behaviour* b) {
    auto it = std::find_if(behaviours_.begin(), behaviours_.end(), [b](auto& p) { return p.get() == b; });
    if (it == behaviours_.end()) return nullptr;
    std::unique_ptr<Behaviour> out = std::move(*it);
    behaviours_.erase(it);
    return out;
}

std::string SceneObject::path() const {
    std::string p = name;
    for (const SceneTransform* t = transform_.parent(); t; t = t->parent()) p = t->object().name + "/" + p;
    return p;
}

} // namespace sb
