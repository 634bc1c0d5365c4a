/*
 * Keeps a tree of transforms whose stored truth is the local position, rotation and scale. World
 * setters convert their input into the parent's frame and store it as local values. A change marks
 * the whole subtree dirty, and the world matrix is rebuilt only when somebody asks for it.
 * Re-parenting rewires both child lists, optionally recomputes the local values to keep the world
 * placement, then tells the scene.
 */
#include "engine/core/SceneTransform.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include <algorithm>

namespace sb {

// Goes through the whole subtree even where a matrix is already dirty, because the flag and count
// of every descendant must still record this change.
void SceneTransform::markDirty() {
    worldDirty_ = true;
    changed = true;
    ++changeCount_;
    for (SceneTransform* c : children_) c->markDirty();
}

// Setting the value a transform already has is not a change: its readers (the
// changed flag, the change count) are not told, and the world matrix stays.
void SceneTransform::setLocalPosition(Vec3 p) {
    if (p == localPosition_) return;
    localPosition_ = p;
    markDirty();
}
void SceneTransform::setLocalRotation(Quat q) {
    // Normalizing comes before the comparison, so a scaled copy of the current rotation doesn't
    // count as a change.
    q = q.normalized();
    if (q == localRotation_) return;
    localRotation_ = q;
    markDirty();
}
void SceneTransform::setLocalScale(Vec3 s) {
    if (s == localScale_) return;
    localScale_ = s;
    markDirty();
}

const Mat4& SceneTransform::localToWorld() const {
    if (worldDirty_) {
        Mat4 local = Mat4::trs(localPosition_, localRotation_, localScale_);
        // The parent's call refreshes its own matrix first, so a dirty chain is rebuilt from the
        // top down.
        world_ = parent_ ? parent_->localToWorld() * local : local;
        worldDirty_ = false;
    }
    return world_;
}

Vec3 SceneTransform::position() const {
    const Mat4& m = localToWorld();
    return {m.at(0, 3), m.at(1, 3), m.at(2, 3)};
}

Quat SceneTransform::rotation() const {
    Quat q = localRotation_;
    // Each parent goes on the left: for A above B above C the result is A * B * C.
    for (SceneTransform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
    return q;
}

Vec3 SceneTransform::worldScale() const {
    Vec3 s = localScale_;
    for (SceneTransform* p = parent_; p; p = p->parent_) s = Vec3::scale(s, p->localScale_);
    return s;
}

// Under an unrotated, unscaled parent at (10,0,0), world (12,0,0) is stored as local (2,0,0).
void SceneTransform::setPosition(Vec3 p) { setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p); }

void SceneTransform::setRotation(Quat q) { setLocalRotation(parent_ ? parent_->rotation().inverse() * q : q); }

void SceneTransform::setPositionAndRotation(Vec3 p, Quat q) {
    if (parent_) {
        setPosition(p);
        setRotation(q);
        return;
    }
    // A root (every body the physics writes back, as a rule): one change, told once.
    q = q.normalized();
    if (p == localPosition_ && q == localRotation_) return;
    localPosition_ = p;
    localRotation_ = q;
    markDirty();
}

void SceneTransform::translate(Vec3 d, bool worldSpace) {
    // A local step is turned by the rotation but not scaled, so its length stays in world units.
    setPosition(position() + (worldSpace ? d : transformDirection(d)));
}

void SceneTransform::rotate(Vec3 euler, bool worldSpace) {
    Quat r = Quat::fromEuler(euler);
    if (worldSpace) setRotation(r * rotation());
    else setLocalRotation(localRotation_ * r);
}

void SceneTransform::lookAt(Vec3 target, Vec3 worldUp) {
    Vec3 d = target - position();
    // Closer than about 0.000001 units there is no usable direction, so the rotation is kept.
    if (d.sqrLength() < 1e-12f) return;
    setRotation(Quat::lookRotation(d, worldUp));
}

void SceneTransform::rotateAround(Vec3 point, Vec3 axis, float degrees) {
    // angleAxis of a zero axis is no rotation but a scaling quaternion: refuse it here.
    if (axis.sqrLength() < 1e-10f || !isFinite(degrees)) return;
    const Quat q = Quat::angleAxis(degrees, axis);
    // Both arguments are computed from the old placement before either is stored. With the point
    // at the origin, a half turn about Y takes (2,0,0) to (-2,0,0).
    setPositionAndRotation(point + q * (position() - point), q * rotation());
}

SceneTransform* SceneTransform::child(int index) const {
    if (index < 0 || index >= int(children_.size())) return nullptr;
    return children_[size_t(index)];
}

int SceneTransform::siblingIndex() const {
    if (!parent_) {
        // A root has no parent list to search, so its index comes from the scene's list of roots,
        // or is 0 without a scene.
        if (Scene* s = owner_->scene()) {
            auto& r = s->roots();
            auto it = std::find(r.begin(), r.end(), this);
            return it == r.end() ? 0 : int(it - r.begin());
        }
        return 0;
    }
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return int(it - parent_->children_.begin());
}

void SceneTransform::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& v = parent_->children_;
    v.erase(std::find(v.begin(), v.end(), this));
    // The index counts places after this transform has been taken out: in A, B, C, moving A to 2
    // gives B, C, A, and larger values also end up last.
    index = std::clamp(index, 0, int(v.size()));
    v.insert(v.begin() + index, this);
}

// Descends one name per step; the first child with a matching name wins, a missing name gives
// null, and an empty path gives this transform itself.
SceneTransform* SceneTransform::find(std::string_view path) const {
    const SceneTransform* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneTransform* next = nullptr;
        for (SceneTransform* c : cur->children_)
            if (c->object().name == part) {
                next = c;
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneTransform*>(cur);
}

SceneTransform* SceneTransform::root() {
    SceneTransform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool SceneTransform::isChildOf(const SceneTransform& other) const {
    for (const SceneTransform* p = this; p; p = p->parent_)
        if (p == &other) return true;
    return false;
}

void SceneTransform::setParent(SceneTransform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && newParent->isChildOf(*this)) {
        Log::error("setParent refused: \"" + owner_->name + "\" cannot become a child of its own descendant \"" +
                   newParent->object().name + "\"");
        return;
    }
    // World values must be read before the parent changes, since they are derived through it.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = worldScale();
    SceneTransform* old = parent_;
    if (old) old->children_.erase(std::find(old->children_.begin(), old->children_.end(), this));
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(this);
    if (worldPositionStays) {
        Vec3 ps = newParent ? newParent->worldScale() : Vec3::one();
        // A world scale of 6 under a parent scale of 2 becomes 3 locally; where the parent's scale
        // is practically zero, the world value is kept to avoid dividing by it.
        auto safeDiv = [](float a, float b) { return std::fabs(b) < 1e-12f ? a : a / b; };
        localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
        localRotation_ = newParent ? newParent->rotation().inverse() * wr : wr;
        worldDirty_ = true;
        localPosition_ = newParent ? newParent->inverseTransformPoint(wp) : wp;
    }
    markDirty();
    // Called once the links and local values are final, with the old parent passed along because
    // this transform no longer knows it.
    if (Scene* s = owner_->scene()) s->rootsChanged(*this, old);
}

// Drops only this transform's own links; the parent's child list and the children's parent
// pointers are left for the caller to handle.
void SceneTransform::detachAll() {
    parent_ = nullptr;
    children_.clear();
}

} // namespace sb
