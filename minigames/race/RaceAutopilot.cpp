/*
 * Steers the swimmer by queuing pointer events, as a drag of the finger would. drive() picks a
 * target x from the obstacles, lets a duck or a bonus platform override it, and steerTo() turns
 * that x into a finger position. The conversion is relative to the press that fingerDown()
 * records, so fingerDown() has to come before the first drive().
 */
#include "minigames/race/RaceAutopilot.h"

#include "controls/DragMouseToMove.h"
#include "engine/core/ViewCamera.h"
#include "engine/physics/Collider3D.h"
#include "engine/physics/RigidBody3D.h"
#include "minigames/race/Pavu_Bouncer.h"
#include "minigames/race/Pavu_Player.h"

#include <cmath>
#include <utility>
#include <vector>

namespace sb {

namespace {

// The lane nearest to the swimmer that no obstacle in the next `look` units
// blocks, keeping out of the rivals' way when it can; or, to `follow`, the one
// nearest to the line of the closest rival ahead.
float clearLane(Scene& s, Vec3 p, float look, bool follow) {
    // Blocked spans of x, widened so that the swimmer can be tested as a point: hard ones are
    // obstacles, soft ones rivals.
    std::vector<std::pair<float, float>> hard, soft;
    for (SceneObject* o : s.findAllWithTag("Obstacle")) {
        auto* c = o->getComponent<Collider3D>();
        if (!c) continue;
        Vec3 lo, hi;
        c->bounds(lo, hi);
        if (hi.z < p.z - 1.5f || lo.z > p.z + look) continue;
        hard.push_back({lo.x - 0.7f, hi.x + 0.7f});
    }
    float wanted = p.x, leadZ = INFINITY;
    for (SceneObject* o : s.findAllWithTag("Bot")) {
        Vec3 q = o->transform().position();
        if (follow && q.z > p.z + 0.5f && q.z < leadZ) leadZ = q.z, wanted = q.x;
        if (!follow && q.z > p.z - 2 && q.z < p.z + 5) soft.push_back({q.x - 1.3f, q.x + 1.3f});
    }
    float best = p.x, bestCost = INFINITY;
    for (int i = 0; i <= 76; ++i) {
        const float x = -3.8f + 0.1f * float(i);
        // The price is the distance to the wanted line, plus 1000 per obstacle and 50 per rival in
        // the lane. A free lane 3 units off (3) thus beats the current one with a rival in it
        // (50). With everything blocked the cheapest lane is still returned.
        float cost = std::fabs(x - wanted);
        for (auto& b : hard) cost += (x > b.first && x < b.second) ? 1000.0f : 0.0f;
        for (auto& b : soft) cost += (x > b.first && x < b.second) ? 50.0f : 0.0f;
        if (cost < bestCost) {
            bestCost = cost;
            best = x;
        }
    }
    return best;
}

} // namespace

bool RaceAutopilot::isFreeDuck(const SceneObject& duck) {
    for (const SceneTransform* t = duck.transform().parent(); t; t = t->parent())
        if (t->object().tag == "Player" || t->object().tag == "Bot" || !t->object().isActiveSelf()) return false;
    return duck.isVisible();
}

Pavu_Player* RaceAutopilot::player() const {
    Scene* s = engine_.activeScene();
    return s ? s->findObjectOfType<Pavu_Player>() : nullptr;
}

void RaceAutopilot::fingerDown(float x) {
    Pavu_Player* p = player();
    finger_ = {x, engine_.screenSize().y * 0.4f};
    pressX_ = x;
    objXAtPress_ = p ? p->transform().position().x : 0;
    engine_.input().queuePointer(true, finger_);
}

void RaceAutopilot::fingerUp() { engine_.input().queuePointer(false, finger_); }

void RaceAutopilot::steerTo(float worldX) {
    Pavu_Player* p = player();
    auto* drag = p ? p->object().getComponent<DragMouseToMove>() : nullptr;
    ViewCamera* cam = engine_.activeScene() ? ViewCamera::main(*engine_.activeScene()) : nullptr;
    if (!drag || !cam) return;
    // World x per screen pixel at the swimmer's depth, with the drag's sensitivity.
    const float s = drag->sensitivity, y = finger_.y * s, d = drag->mZCoord;
    const float perPixel = cam->screenToWorld({s * (pressX_ + 1), y, d}).x - cam->screenToWorld({s * pressX_, y, d}).x;
    if (perPixel == 0) return;
    // At 0.01 world units per pixel, a press at 540 with the swimmer at 0 and a target of 1.5 puts
    // the finger at 540 + 1.5 / 0.01 = 690.
    finger_.x = pressX_ + (worldX - objXAtPress_) / perPixel;
    engine_.input().queuePointerMove(finger_);
}

void RaceAutopilot::drive() {
    Pavu_Player* pl = player();
    if (!pl) return;
    Scene& scene = *engine_.activeScene();
    const Vec3 p = pl->transform().position();
    float target = clearLane(scene, p, 7, style_ == Style::Careful);
    if (!pl->curDuck && !pl->hasCrossedFinishLine) {
        // In the air: where it comes down (the swimmer keeps its forward speed), and the
        // free duck nearest that point.
        auto* body = pl->object().getComponent<RigidBody3D>();
        // Time to fall to y = -1.4 under a pull of 10: from rest at h = 5 it is (0 + sqrt(100)) /
        // 10 = 1, so landZ lies 1 * speed ahead. Clamping h at 0 keeps the root real below that
        // level.
        const float vy = body ? body->velocity().y : 0, h = std::max(0.0f, p.y + 1.4f);
        const float landZ = p.z + pl->speed * (vy + std::sqrt(vy * vy + 20 * h)) / 10;
        // Ducks 6 or more from the landing point along z are ignored, and the clear lane stays the
        // target.
        float nearest = 6;
        for (SceneObject* d : scene.findAllWithTag("Target"))
            if (isFreeDuck(*d) && std::fabs(d->transform().position().z - landZ) < nearest) {
                nearest = std::fabs(d->transform().position().z - landZ);
                target = d->transform().position().x;
            }
    }
    if (pl->hasCrossedFinishLine) {
        float nearest = INFINITY;
        for (Pavu_Bouncer* b : scene.findObjectsOfType<Pavu_Bouncer>()) {
            const Vec3 q = b->transform().position();
            if (q.z > p.z - 3 && q.z < nearest) {
                nearest = q.z;
                target = q.x;
            }
        }
    }
    steerTo(target);
}

} // namespace sb
