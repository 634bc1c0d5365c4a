// Position, rotation and scale of a SceneObject, in parent-local and world form,
// with a parent and ordered children. World values are derived on demand.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace sb {

class SceneObject;

class SceneTransform : public Trackable {
public:
    explicit SceneTransform(SceneObject& owner) : owner_(&owner) {}
    SceneTransform(const SceneTransform&) = delete;
    SceneTransform& operator=(const SceneTransform&) = delete;

    SceneObject& object() const { return *owner_; }

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return localRotation_.euler(); }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q);
    void setLocalEulerAngles(Vec3 e) { setLocalRotation(Quat::fromEuler(e)); }
    void setLocalScale(Vec3 s);

    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return rotation().euler(); }
    // World scale, ignoring any skew from rotated non-uniform parents.
    Vec3 worldScale() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    void setEulerAngles(Vec3 e) { setRotation(Quat::fromEuler(e)); }
    void setPositionAndRotation(Vec3 p, Quat q);

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    Vec3 right() const { return rotation() * Vec3::right(); }

    const Mat4& localToWorld() const;
    Mat4 worldToLocal() const { return localToWorld().inverse(); }
    Vec3 transformPoint(Vec3 p) const { return localToWorld().transformPoint(p); }
    Vec3 inverseTransformPoint(Vec3 p) const { return worldToLocal().transformPoint(p); }
    Vec3 transformDirection(Vec3 d) const { return rotation() * d; }
    Vec3 inverseTransformDirection(Vec3 d) const { return rotation().inverse() * d; }

    void translate(Vec3 delta, bool worldSpace = false);
    // Rotates by Euler angles, about local axes unless `worldSpace`.
    void rotate(Vec3 euler, bool worldSpace = false);
    void lookAt(Vec3 worldTarget, Vec3 worldUp = Vec3::up());
    // Turns by `degrees` about the world axis `axis` through `worldPoint`: the position
    // swings round the point and the rotation turns with it. A zero axis turns nothing.
    void rotateAround(Vec3 worldPoint, Vec3 axis, float degrees);

    SceneTransform* parent() const { return parent_; }
    // Re-parents; with `worldPositionStays` the world placement is kept.
    // Refused (with an error line) when it would make a cycle.
    void setParent(SceneTransform* newParent, bool worldPositionStays = true);
    int childCount() const { return int(children_.size()); }
    SceneTransform* child(int index) const;
    const std::vector<SceneTransform*>& children() const { return children_; }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    // Finds a descendant by a path of names ("Panel/Button").
    SceneTransform* find(std::string_view path) const;
    SceneTransform* root();
    bool isChildOf(const SceneTransform& other) const;

    // Set by the engine on every change of this transform or an ancestor; cleared by its readers.
    bool changed = true;
    // Counts the same changes (1 on creation: its own values, a parent's, its place in
    // the hierarchy) and is never cleared, so several readers (the physics sync, the
    // hole cutter) can each keep the count they last saw and skip it while it stays.
    uint64_t changeCount() const { return changeCount_; }

    // Engine use: detaches from parent and children without notifications.
    void detachAll();

private:
    void markDirty();

    SceneObject* owner_;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::one();
    SceneTransform* parent_ = nullptr;
    std::vector<SceneTransform*> children_;
    mutable Mat4 world_;
    mutable bool worldDirty_ = true;
    // Kept while a batch of destroys takes transforms out of their lists, so that each
    // list is compacted once however many leave it.
    bool leaving_ = false;
    bool childrenLeaving_ = false;
    uint64_t changeCount_ = 1;
    friend class Scene;
};

} // namespace sb
