// Keeping Bullet and the scene in step: changes made by gameplay are noticed and
// pushed in before each step (and query); dynamic bodies are written back after it.
#include "engine/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace sb {

namespace {

int depthOf(const SceneTransform& t) {
    int d = 0;
    for (const SceneTransform* p = t.parent(); p; p = p->parent()) ++d;
    return d;
}

bool samePose(Vec3 p, Quat q, Vec3 sp, Quat sq) { return p == sp && q == sq; }

// Unchanged down to the bit: one compare of the whole block, and refused values
// (NaN compares unequal to itself) are not taken for a new change every step.
bool sameBits(const Collider3D::ShapeParams& a, const Collider3D::ShapeParams& b) {
    return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

} // namespace

void PhysicsWorld::Internals::checkBodySettings(BodyState& b) {
    RigidBody3D& rb = *b.owner;
    btRigidBody& r = *b.body;
    if (rb.mass != b.mass) {
        if (!(rb.mass > 0) || !isFinite(rb.mass)) {
            rb.fieldError("mass", "must be a positive number; keeping " + std::to_string(b.mass));
            rb.mass = b.mass;
        } else {
            b.mass = rb.mass;
            if (b.inWorld && !b.kinematic) {
                applyMass(b);
                if (!b.outOfBounds) r.activate(true);
            }
        }
    }
    auto checkDrag = [&](float& field, float& applied, const char* name) {
        if (field == applied) return false;
        if (!(field >= 0) || !isFinite(field)) {
            rb.fieldError(name, "must be zero or more; keeping " + std::to_string(applied));
            field = applied;
            return false;
        }
        applied = field;
        return true;
    };
    bool dragChanged = checkDrag(rb.drag, b.drag, "drag");
    dragChanged = checkDrag(rb.angularDrag, b.angularDrag, "angularDrag") || dragChanged;
    if (dragChanged || b.dampingStep != stepLength) applyDamping(b);
    if (rb.isKinematic != b.kinematic) {
        b.kinematic = rb.isKinematic;
        b.needsRebuild = true;
        structureDirty = true;
        for (ColliderState* t : b.triggers) t->needsPlace = true;
    }
    if (rb.useGravity != b.gravity) {
        b.gravity = rb.useGravity;
        applyGravityFlag(b);
        if (!b.outOfBounds) r.activate(true);
    }
    if (rb.constraints() != b.constraints) {
        b.constraints = rb.constraints();
        applyFactors(b);
    }
    if (rb.continuousCollision != b.ccd) {
        b.ccd = rb.continuousCollision;
        btVector3 lo, hi;
        r.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 half = (hi - lo) * 0.5f;
        float size = std::max(0.01f, float(std::min({half.x(), half.y(), half.z()})));
        r.setCcdMotionThreshold(b.ccd ? size * 0.5f : 0);
        r.setCcdSweptSphereRadius(b.ccd ? size * 0.4f : 0);
    }
    const SceneTransform& t = *b.transform;
    if (t.changeCount() == b.shapeChange) return; // neither scaled nor moved in the hierarchy
    b.shapeChange = t.changeCount();
    Vec3 scale = t.parent() ? t.worldScale() : t.localScale();
    if (!(scale == b.syncedScale)) {
        b.syncedScale = scale;
        b.needsRebuild = true;
        for (ColliderState* c : b.solids) c->needsShape = true;
        for (ColliderState* c : b.triggers) c->needsShape = true;
        structureDirty = true;
    }
    int depth = depthOf(t);
    if (depth != b.depth) {
        b.depth = depth;
        writeOrderDirty = true;
    }
}

void PhysicsWorld::Internals::checkCollider(ColliderState& c) {
    Collider3D& col = *c.owner;
    if (col.isTrigger != c.trigger) {
        c.needsResolve = true;
        structureDirty = true;
    }
    if (!sameBits(col.shapeParams(), c.params) || col.friction != c.friction || col.bounciness != c.bounciness) {
        c.needsShape = true;
        structureDirty = true;
        if (c.shape && !finiteParams(col.shapeParams())) {
            // Keep the last good shape; remember the bad values so that this is said once.
            reportBadShape(c);
            c.params = col.shapeParams();
            c.needsShape = false;
        }
    }
    int layer = std::clamp(c.sceneObject->layer, 0, kLayerCount - 1);
    if (layer != c.layer) {
        if (c.body && !c.trigger) {
            c.layer = layer;
            c.body->needsRefilter = true;
            refilterWanted = true;
        } else {
            c.needsPlace = true;
        }
        structureDirty = true;
    }
    if (c.needsResolve) return;

    // The hierarchy between the collider and its body (or the root): re-parenting
    // means finding the body again, a moved link means a new pose.
    const SceneTransform* t = c.transform;
    bool moved = false;
    for (HierarchyLink& link : c.chain) {
        if (t != link.transform || t->parent() != link.parent) {
            c.needsResolve = true;
            structureDirty = true;
            return;
        }
        if (!(t->localPosition() == link.position) || !(t->localRotation() == link.rotation) ||
            !(t->localScale() == link.scale)) {
            link.position = t->localPosition();
            link.rotation = t->localRotation();
            link.scale = t->localScale();
            moved = true;
        }
        t = t->parent();
    }
    if (c.body && t != c.body->transform) {
        c.needsResolve = true;
        structureDirty = true;
        return;
    }
    if (!moved || c.needsShape) return;
    if (!(col.transform().worldScale() == c.worldScale)) {
        c.needsShape = true;
        structureDirty = true;
        return;
    }
    if (!c.body) {
        if (!c.objectInWorld) return;
        btTransform pose = ownPose(c);
        if (!finite(pose)) {
            if (!c.nanReported)
                Log::error("physics: \"" + col.object().path() +
                           "\": non-finite transform refused; the collider stays");
            c.nanReported = true;
            return;
        }
        c.nanReported = false;
        wakeAround(*c.object); // what rested on it where it was, and what it lands on
        c.object->setWorldTransform(pose);
        dynamics.updateSingleAabb(c.object.get());
        wakeAround(*c.object);
    } else if (c.trigger) {
        c.local = memberPose(*c.body, c);
    } else if (c.body->compound && c.childIndex >= 0) {
        c.local = memberPose(*c.body, c);
        if (!finite(c.local)) return;
        c.body->compound->updateChildTransform(c.childIndex, c.local, true);
        if (!c.body->outOfBounds) c.body->body->activate(true);
    }
}

void PhysicsWorld::Internals::pushBody(BodyState& b, bool step) {
    if (!b.inWorld) return;
    RigidBody3D& rb = *b.owner;
    btRigidBody& r = *b.body;
    SceneTransform& t = *b.transform;
    Vec3 p;
    Quat q;
    if (t.changeCount() == b.poseChange) {
        // Untouched since the last sync: nothing to read or compare.
    } else if (worldPose(t, p, q); !p.isFinite() || !finite(q)) {
        if (!b.nanReported)
            Log::error("physics: \"" + rb.object().path() + "\": non-finite transform refused; the body stays at " +
                       vecText(b.syncedPosition));
        b.nanReported = true;
        t.setPositionAndRotation(b.syncedPosition, b.syncedRotation);
        worldPose(t, b.syncedPosition, b.syncedRotation);
    } else if (!samePose(p, q, b.syncedPosition, b.syncedRotation)) {
        // Moved by gameplay: a kinematic body travels there (and pushes), a dynamic one is placed.
        b.nanReported = false;
        btTransform pose = toBt(p, q);
        r.setWorldTransform(pose);
        if (!b.kinematic) {
            r.setInterpolationWorldTransform(pose);
            if (b.outOfBounds) {
                b.outOfBounds = false;
                r.forceActivationState(ACTIVE_TAG);
            }
            r.activate(true);
        }
        b.syncedPosition = p;
        b.syncedRotation = q;
        b.lastGood = pose;
    }
    b.poseChange = t.changeCount();
    if (step && (b.hasMovePosition || b.hasMoveRotation)) {
        const btTransform& cur = r.getWorldTransform();
        btTransform pose(b.hasMoveRotation ? toBt(b.moveRotation) : cur.getRotation(),
                         b.hasMovePosition ? toBt(b.movePosition) : cur.getOrigin());
        r.setWorldTransform(pose);
        if (!b.kinematic) {
            r.setInterpolationWorldTransform(pose);
            if (!b.outOfBounds) r.activate(true);
        }
        b.writeMove = true;
        b.hasMovePosition = b.hasMoveRotation = false;
    }
    if (step) {
        b.velocityBeforeStep = fromBt(r.getLinearVelocity());
        // Only frozen axes are held to where the step began.
        if (b.constraints) {
            b.prePosition = fromBt(r.getWorldTransform().getOrigin());
            b.preRotation = fromBt(r.getWorldTransform().getRotation());
        }
    }
}

void PhysicsWorld::Internals::placeFollowers(BodyState& b) {
    if (!b.inWorld || b.triggers.empty()) return;
    const btTransform& pose = b.body->getWorldTransform();
    for (ColliderState* c : b.triggers)
        if (c->objectInWorld) c->object->setWorldTransform(pose * c->local);
}

void PhysicsWorld::Internals::prepare(bool step) {
    if (step) {
        Vec3 g = world.engine().physics().gravity;
        if (!g.isFinite()) {
            if (!gravityReported)
                Log::error("physics: gravity " + vecText(g) + " is not finite; refused, keeping " + vecText(gravity));
            gravityReported = true;
        } else {
            gravityReported = false;
            if (!(g == gravity)) {
                gravity = g;
                // Bullet hands a new gravity only to awake bodies and leaves sleeping ones
                // asleep: a ball resting on a shelf that is now a wall would hang there,
                // and keep the old gravity once woken. Wake them first.
                for (auto& b : bodies)
                    if (b->inWorld && !b->kinematic && !b->outOfBounds) b->body->activate(true);
                dynamics.setGravity(toBt(g));
            }
        }
    }
    for (auto& b : bodies) checkBodySettings(*b);
    for (auto& c : colliders) checkCollider(*c);
    flush();
    for (auto& b : bodies) {
        pushBody(*b, step);
        if (!b->triggers.empty()) placeFollowers(*b);
    }
    for (auto& j : joints) {
        // A new connected body, or a switch between "a body" and "the world".
        const Joint3D& joint = *j->owner;
        if (joint.connectedBody.get() != j->builtWith.get() || joint.connectedBody.wasSet() == j->builtWithWorld)
            j->needsBuild = true;
        if (j->needsBuild) buildJoint(*j);
    }
    refilterBodies();
    if (!step) dynamics.updateAabbs();
}

void PhysicsWorld::Internals::sortWriteOrder() {
    writeOrder.clear();
    for (auto& b : bodies) {
        b->depth = depthOf(b->owner->transform());
        writeOrder.push_back(b.get());
    }
    std::stable_sort(writeOrder.begin(), writeOrder.end(),
                     [](const BodyState* x, const BodyState* y) { return x->depth < y->depth; });
    writeOrderDirty = false;
}

void PhysicsWorld::Internals::writeBack() {
    if (writeOrderDirty) sortWriteOrder();
    const float killHeight = world.killHeight();
    for (BodyState* b : writeOrder) {
        if (!b->inWorld) continue;
        btRigidBody& r = *b->body;
        SceneTransform& t = *b->transform;
        if (b->kinematic) {
            if (b->writeMove) {
                const btTransform& w = r.getWorldTransform();
                t.setPositionAndRotation(fromBt(w.getOrigin()), fromBt(w.getRotation()));
                worldPose(t, b->syncedPosition, b->syncedRotation);
                b->poseChange = t.changeCount();
            }
            b->writeMove = false;
            continue;
        }
        b->writeMove = false;
        if (b->outOfBounds) continue;
        // Bullet itself takes a body out of the simulation when its bounds overflow
        // (a velocity grown past the largest float): that is a broken state too.
        const bool dropped = r.getActivationState() == DISABLE_SIMULATION;
        // Asleep roots did not move; children are written so that they stay put
        // when a parent body moved them along.
        if (!dropped && !r.isActive() && !t.parent()) continue;
        btTransform w = r.getWorldTransform();
        if (dropped || !finiteState(r)) {
            if (!b->nanReported)
                Log::error("physics: \"" + b->owner->object().path() +
                           "\": the step gave a non-finite state; the body is put back at rest");
            b->nanReported = true;
            w = b->lastGood;
            r.setLinearVelocity(btVector3(0, 0, 0));
            r.setAngularVelocity(btVector3(0, 0, 0));
            r.setWorldTransform(w);
            r.setInterpolationWorldTransform(w);
            r.forceActivationState(ACTIVE_TAG);
        }
        if (b->constraints) {
            // The solver honours the frozen axes; this removes what drift remains.
            btVector3 o = w.getOrigin();
            bool changed = false;
            for (int axis = 0; axis < 3; ++axis)
                if ((b->constraints & (FreezePositionX << axis)) && o[axis] != b->prePosition[axis]) {
                    o[axis] = b->prePosition[axis];
                    changed = true;
                }
            if ((b->constraints & FreezeRotation) == FreezeRotation && !(fromBt(w.getRotation()) == b->preRotation)) {
                w.setRotation(toBt(b->preRotation));
                changed = true;
            }
            if (changed) {
                w.setOrigin(o);
                r.setWorldTransform(w);
                r.setInterpolationWorldTransform(w);
            }
        }
        Vec3 p = fromBt(w.getOrigin());
        t.setPositionAndRotation(p, fromBt(w.getRotation()));
        worldPose(t, b->syncedPosition, b->syncedRotation);
        b->poseChange = t.changeCount();
        b->lastGood = w;
        if (p.y < killHeight) {
            b->outOfBounds = true;
            Log::warning("physics: \"" + b->owner->object().path() + "\" fell below y = " +
                         std::to_string(int(std::floor(killHeight))) + " and is no longer simulated");
            r.setLinearVelocity(btVector3(0, 0, 0));
            r.setAngularVelocity(btVector3(0, 0, 0));
            r.forceActivationState(DISABLE_SIMULATION);
        }
    }
}

} // namespace sb
