// A node of a scene: name, tag, layer (0..31), active flag, transform, and its
// behaviours and engine components. Owned by its Scene; reach it through Ref.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/SceneTransform.h"

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace sb {

class Scene;

class SceneObject : public Trackable {
public:
    explicit SceneObject(std::string name = "Object") : name(std::move(name)), transform_(*this) {}
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    SceneTransform& transform() { return transform_; }
    const SceneTransform& transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    bool isActiveSelf() const { return active_; }
    // Active together with all its ancestors ("visible").
    bool isVisible() const;
    // Enable and disable calls go to the behaviours whose state changes.
    void setActive(bool on);

    bool isBeingDestroyed() const { return destroying_; }
    // Marked to be moved into the next scene instead of being destroyed with this one.
    bool survivesSceneChange() const { return survivesSceneChange_; }
    void setSurvivesSceneChange(bool on) { survivesSceneChange_ = on; }
    // True for template trees held as models: they take no engine calls.
    bool isTemplate() const { return template_; }

    // Adds a component made in code; its creation and enable calls come now if the
    // object is active in a running scene.
    template <class T>
    T* addComponent() {
        auto p = std::make_unique<T>();
        p->template madeAs<T>();
        if (const TypeInfo* t = TypeRegistry::findNative(std::type_index(typeid(T)))) p->setTypeInfo(t);
        T* raw = p.get();
        addBehaviour(std::move(p));
        return raw;
    }
    void addBehaviour(std::unique_ptr<Behaviour> b);

    template <class T>
    T* getComponent() const {
        for (auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth first.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) {
        if (!includeInactive && !isVisible()) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (SceneTransform* c : transform_.children())
            if (T* t = c->object().getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) {
        if (!includeInactive && !isVisible()) return;
        for (auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
        for (SceneTransform* c : transform_.children()) c->object().getComponentsInChildren<T>(out, includeInactive);
    }
    // This object first, then its ancestors.
    template <class T>
    T* getComponentInParent() const {
        for (const SceneTransform* t = &transform_; t; t = t->parent())
            if (T* c = t->object().getComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }

    // Path from the root, "Canvas/StartPanel/PlayButton".
    std::string path() const;

    // Engine bookkeeping.
    void setScene(Scene* s) { scene_ = s; }
    void setActiveFlag(bool on) { active_ = on; }
    void markDestroying() { destroying_ = true; }
    void setTemplate(bool on) { template_ = on; }
    std::unique_ptr<Behaviour> takeBehaviour(Behaviour* b);
    // Its place in the owning scene's object list.
    size_t sceneSlot() const { return sceneSlot_; }
    void setSceneSlot(size_t slot) { sceneSlot_ = slot; }

private:
    SceneTransform transform_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
    Scene* scene_ = nullptr;
    size_t sceneSlot_ = 0;
    bool active_ = true;
    bool destroying_ = false;
    bool survivesSceneChange_ = false;
    bool template_ = false;
};

} // namespace sb

namespace sb {

// How scene data finds the target of a Ref<T> on a referenced object.
template <class T>
struct RefTarget {
    static T* find(SceneObject* o) {
        if constexpr (std::is_same_v<T, SceneObject>) return o;
        else if constexpr (std::is_same_v<T, SceneTransform>) return &o->transform();
        else return o->getComponent<T>();
    }
    static const char* typeName() {
        if constexpr (std::is_same_v<T, SceneObject>) return "SceneObject";
        else if constexpr (std::is_same_v<T, SceneTransform>) return "SceneTransform";
        else {
            const TypeInfo* t = TypeRegistry::findNative(std::type_index(typeid(T)));
            return t ? t->name.c_str() : "component";
        }
    }
};

} // namespace sb
