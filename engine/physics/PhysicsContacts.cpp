// Contact and trigger calls: the touching collider pairs after each step are
// compared with those of the step before; begins and ends go to both objects.
#include "engine/physics/PhysicsInternal.h"

#include <algorithm>

namespace sb {

namespace {

// Empty when the collider is static or sits on the body's own object, so sendTo does not call the
// same object twice.
Ref<SceneObject> bodyObjectIfOther(const ColliderState& c) {
    if (!c.body) return {};
    SceneObject& bodyObject = c.body->owner->object();
    return &bodyObject == &c.owner->object() ? Ref<SceneObject>() : Ref<SceneObject>(&bodyObject);
}

// The velocity from before the step is used because the solver has already changed the current one
// by the time contacts are collected. Static and kinematic colliders count as still.
Vec3 velocityOf(const ColliderState& c) { return c.body && !c.body->kinematic ? c.body->velocityBeforeStep : Vec3{}; }

// Holds references instead of state pointers, so deliver can tell when a collider has gone in the
// meantime. An end carries no point, normal or velocity; they keep their defaults.
TouchEvent makeEvent(const TouchRecord& r, bool begin) {
    TouchEvent e;
    e.begin = begin;
    e.trigger = r.trigger;
    e.a = Ref<Collider3D>(r.a->owner);
    e.b = Ref<Collider3D>(r.b->owner);
    e.aBody = bodyObjectIfOther(*r.a);
    e.bBody = bodyObjectIfOther(*r.b);
    if (begin) {
        e.point = r.point;
        e.normal = r.normal;
        e.relativeVelocity = velocityOf(*r.b) - velocityOf(*r.a);
    }
    return e;
}

template <class F>
void sendTo(SceneObject& collidersObject, const Ref<SceneObject>& bodyObject, uint32_t hook, F&& fn) {
    forEachReceiver(collidersObject, hook, fn);
    if (SceneObject* o = bodyObject.get()) forEachReceiver(*o, hook, fn);
}

} // namespace

// A proxy that names a collider settles it: an own object, or a body with one direct shape. For a
// compound the contact's index selects the child, and an index outside the list falls back to the
// first. Null means the body has no shape.
ColliderState* PhysicsWorld::Internals::colliderAt(const Proxy& p, int index) const {
    if (p.collider) return p.collider;
    const BodyState* b = p.body;
    if (!b || b->children.empty()) return nullptr;
    if (index >= 0 && index < int(b->children.size())) return b->children[size_t(index)];
    return b->children.front();
}

void PhysicsWorld::Internals::collectTouching() {
    scratch.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        // A manifold exists as soon as the bounding boxes overlap; without points nothing touches.
        if (points == 0) continue;
        const Proxy* p0 = proxyOf(m->getBody0());
        const Proxy* p1 = proxyOf(m->getBody1());
        if (!p0 || !p1) continue;
        const ColliderState *last0 = nullptr, *last1 = nullptr;
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            ColliderState* c0 = colliderAt(*p0, pt.m_index0);
            ColliderState* c1 = colliderAt(*p1, pt.m_index1);
            // Neighbouring points usually belong to the same pair, so repeats are dropped early
            // here. Repeats further apart are removed after the sort.
            if (!c0 || !c1 || c0 == c1 || (c0 == last0 && c1 == last1)) continue;
            last0 = c0;
            last1 = c1;
            TouchRecord r;
            // The lower id becomes a, which may reverse Bullet's order. With ids 9 and 4, a is 4
            // and b is 9; the normal then runs from a to b and is negated to keep it pointing from
            // b towards a.
            bool swap = c1->id < c0->id;
            r.a = swap ? c1 : c0;
            r.b = swap ? c0 : c1;
            r.key = pairKey(c0->id, c1->id);
            r.trigger = c0->trigger || c1->trigger;
            r.point = fromBt(pt.getPositionWorldOnB());
            // Bullet's normal points from body 1 towards body 0.
            Vec3 n = fromBt(pt.m_normalWorldOnB);
            r.normal = swap ? -n : n;
            scratch.push_back(r);
        }
    }
    // Sorting by key brings equal pairs together for unique, which keeps one contact point per
    // pair, and gives the order the merge below needs.
    std::sort(scratch.begin(), scratch.end());
    scratch.erase(std::unique(scratch.begin(), scratch.end(),
                              [](const TouchRecord& x, const TouchRecord& y) { return x.key == y.key; }),
                  scratch.end());

    events.clear();
    // Ends queued by forgetCollider since the last pass go out first, ahead of this step's
    // changes.
    events.swap(pendingEnds);
    size_t i = 0, j = 0;
    // Walks both sorted lists together. If pairs 1 and 2 touched before and 2 and 3 touch now, 1
    // ends, 2 stays silent and 3 begins.
    while (i < touching.size() || j < scratch.size()) {
        if (j == scratch.size() || (i < touching.size() && touching[i].key < scratch[j].key)) {
            events.push_back(makeEvent(touching[i++], false));
        } else if (i == touching.size() || scratch[j].key < touching[i].key) {
            events.push_back(makeEvent(scratch[j++], true));
        } else {
            // The pair still touches but changed between solid and trigger, so the old kind is
            // ended before the new one begins.
            if (touching[i].trigger != scratch[j].trigger) {
                events.push_back(makeEvent(touching[i], false));
                events.push_back(makeEvent(scratch[j], true));
            }
            ++i;
            ++j;
        }
    }
    touching.swap(scratch);
}

void PhysicsWorld::Internals::deliver() {
    // Calls may disable colliders (queuing more ends for the next step) but never
    // change this list.
    for (size_t i = 0; i < events.size(); ++i) {
        const TouchEvent& e = events[i];
        Collider3D* a = e.a.get();
        Collider3D* b = e.b.get();
        // If either collider has gone, neither side is called.
        if (!a || !b) continue;
        if (e.trigger) {
            uint32_t hook = e.begin ? HookTriggerEnter : HookTriggerExit;
            auto call = [&](Collider3D& other) {
                return [&other, begin = e.begin](Behaviour& beh) {
                    if (begin) beh.onTriggerEnter(other);
                    else beh.onTriggerExit(other);
                };
            };
            sendTo(a->object(), e.aBody, hook, call(*b));
            // The calls to the first side may have destroyed either collider, so both references
            // are tested again.
            if (e.a.get() && e.b.get()) sendTo(b->object(), e.bBody, hook, call(*a));
        } else {
            uint32_t hook = e.begin ? HookContactBegin : HookContactEnd;
            // Each side sees the normal pointing towards itself and the other's velocity relative
            // to its own; hence both vectors are negated for b.
            Contact forA{b, a, &b->object(), e.point, e.normal, e.relativeVelocity};
            Contact forB{a, b, &a->object(), e.point, -e.normal, -e.relativeVelocity};
            auto call = [begin = e.begin](const Contact& c) {
                return [&c, begin](Behaviour& beh) {
                    if (begin) beh.onContactBegin(c);
                    else beh.onContactEnd(c);
                };
            };
            sendTo(a->object(), e.aBody, hook, call(forA));
            if (e.a.get() && e.b.get()) sendTo(b->object(), e.bBody, hook, call(forB));
        }
    }
    events.clear();
}

// Must run while the collider's state still exists, as the end events are made from it. Erasing
// the records leaves no pointer to it in touching, and the ends wait in pendingEnds for the next
// collectTouching.
void PhysicsWorld::Internals::forgetCollider(ColliderState& c) {
    auto gone = [&](const TouchRecord& r) { return r.a == &c || r.b == &c; };
    for (const TouchRecord& r : touching)
        if (gone(r)) pendingEnds.push_back(makeEvent(r, false));
    std::erase_if(touching, gone);
}

} // namespace sb
