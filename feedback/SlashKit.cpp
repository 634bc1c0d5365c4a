/*
 * Turns pointer movement into a fading ribbon mesh. onStart prepares the mesh holder and the scale
 * from screen pixels to a view plane two units high, centred on the origin. Each update then
 * samples the pointer into record and timeRecord and rebuilds the mesh from them. The two lists
 * run in parallel, so they must grow and shrink together.
 */
#include "feedback/SlashKit.h"

#include "engine/core/Engine.h"
#include "engine/core/ViewCamera.h"
#include "engine/render/MaterialRef.h"
#include "engine/render/MeshFilterRef.h"
#include "engine/render/RendererRef.h"

namespace sb {

SB_REGISTER(SlashKit, Behaviour) {
    t.field("width", &SlashKit::width, "half-width at a fresh point, view-plane units")
        .field("maxAge", &SlashKit::maxAge, "lifetime of a point, game seconds")
        .field("minimumGap", &SlashKit::minimumGap, "a new point needs to be farther than this from the newest")
        .field("fadeMode", &SlashKit::fadeMode, "how width and opacity fall with age")
        .field("slashEffect", &SlashKit::slashEffect, "material of the ribbon")
        .field("touchID", &SlashKit::touchID, "-1 follows the mouse button, else that finger");
}

// Works from the count alone: entry k of the strip must be vertex k, which add() in rebuild
// ensures. Four entries give the triangles 0,1,2 and 1,3,2; fewer than three give none.
std::vector<uint32_t> SlashKit::destripifyIndices(const std::vector<int>& indices) {
    size_t n = indices.size();
    std::vector<uint32_t> out;
    if (n < 3) return out;
    out.reserve(3 * (n - 2));
    for (uint32_t k = 0; k + 2 < n; ++k) {
        // Odd triangles swap their last two corners so every triangle keeps one winding.
        if (k % 2 == 0) out.insert(out.end(), {k, k + 1, k + 2});
        else out.insert(out.end(), {k, k + 2, k + 1});
    }
    return out;
}

const MeshData* SlashKit::mesh() const {
    MeshFilterRef* f = filter_.get();
    return f ? f->meshData() : nullptr;
}

void SlashKit::onStart() {
    // Touches are always reported with their finger numbers here; nothing to switch on.
    MeshFilterRef* f = object().getComponent<MeshFilterRef>();
    if (!f) f = object().addComponent<MeshFilterRef>();
    f->setMesh(MeshData{});
    filter_ = f;
    RendererRef* r = object().getComponent<RendererRef>();
    if (!r) r = object().addComponent<RendererRef>();
    if (MaterialRef* m = slashEffect.get()) r->setSharedMaterial(m);
    else fieldError("slashEffect", "no material is set; the ribbon is drawn plain");
    float a = 0;
    SceneTransform* parent = transform().parent();
    if (ViewCamera* cam = parent ? parent->object().getComponent<ViewCamera>() : nullptr) a = cam->aspectRatio();
    // Catches a missing parent, a parent without a camera, and a zero or NaN aspect alike.
    if (!(a > 0)) {
        fieldError("object", "the parent has no ViewCamera; using the screen's aspect ratio");
        Vec2 s = engine().screenSize();
        a = s.x / s.y;
    }
    viewportSize = {2 * a, 2};
    Vec2 s = engine().screenSize();
    inputScaleFactor = {2 * a / s.x, 2 / s.y};
}

void SlashKit::onUpdate() {
    sample();
    rebuild();
}

void SlashKit::sample() {
    const Input& in = input();
    bool paused = approxEqual(time().timeScale, 0);
    recording = false;
    Vec3 pointer{};
    if (touchID == -1) {
        // Requires that no finger is down, so a touch is not also taken for the mouse.
        recording = in.button("Fire1") && in.touchCount() == 0;
        pointer = in.pointerPosition();
    } else {
        for (const Touch& t : in.touches())
            if (t.finger == touchID) {
                recording = true;
                pointer = {t.position.x, t.position.y, 0};
            }
    }
    recording = recording && !paused;
    if (!recording) return;
    // On a 1000 by 500 screen with aspect 2, both factors are 0.004: pixel (500, 250) becomes (0,
    // 0) and (1000, 0) becomes (2, -1).
    Vec3 q{pointer.x * inputScaleFactor.x - viewportSize.x * 0.5f,
           pointer.y * inputScaleFactor.y - viewportSize.y * 0.5f, pointer.z};
    // With a gap of 0.06, a step of 0.07 adds a point and a step of 0.05 moves the newest one. The
    // gap is measured from where that point was last moved to, so small steps do not add up.
    if (record.empty() || Vec3::distance(q, record.back()) > minimumGap) {
        record.push_back(q);
        timeRecord.push_back(float(time().time));
    } else {
        record.back() = q; // drag the newest point along; its time stays
    }
}

void SlashKit::rebuild() {
    MeshFilterRef* f = filter_.get();
    // The mesh left behind shows nothing once points have run out: the rebuild that drops the last
    // point emits a single tip vertex, which makes no triangle.
    if (!f || record.empty()) return; // the mesh keeps its last contents
    MeshData& m = f->editMesh();
    m.positions.clear();
    m.uvs.clear();
    m.colors.clear();
    m.normals.clear();
    strip_.clear();
    float now = float(time().time);
    int n = int(record.size());
    int expired = -1;
    auto add = [&](Vec3 p, Vec2 uv, ColorRgba c) {
        strip_.push_back(int(m.positions.size()));
        m.positions.push_back(p);
        m.uvs.push_back(uv);
        m.colors.push_back(c);
    };
    // Goes from newest to oldest. Times ascend in the list, so at the first expired point all
    // older ones have expired too and the walk can stop.
    for (int i = n - 1; i >= 0; --i) {
        Vec3 p = record[size_t(i)];
        // A maxAge of zero or less counts every point as expired and avoids dividing by zero.
        float age = maxAge > 0 ? (now - timeRecord[size_t(i)]) / maxAge : 2.0f;
        float fade = std::min(age, 1.0f);
        // Square holds width and opacity up longer: at age 0.5 the fade is 0.25, so alpha is 0.75
        // and a width of 0.03 becomes 0.0225. Linear would give 0.5 and 0.015.
        if (fadeMode == SlashFadeMode::Square) fade *= fade;
        float alpha = 1 - fade;
        ColorRgba c{1, 1, 1, alpha};
        float w = width * alpha;
        if (age > 1) expired = i;
        if (age <= 1 && i > 0) {
            Vec3 d = p - record[size_t(i - 1)];
            Vec3 n1 = Vec3{-d.y, d.x, 0}.normalized() * w;
            Vec3 n2 = Vec3{d.y, -d.x, 0}.normalized() * w;
            Vec3 at{p.x, p.y, 10};
            // The newest point gets an extra pair pushed forward by the half-width, so the ribbon
            // reaches past the pointer.
            if (i == n - 1) {
                Vec3 e = d.normalized() * w;
                add(at + n1 + e, {0, 1}, c);
                add(at + n2 + e, {1, 1}, c);
            }
            add(at + n1, {0, 0.5f}, c);
            add(at + n2, {1, 0.5f}, c);
            continue;
        }
        // Reached at the first expired point or at the oldest one. Three live points give 4 + 2 +
        // 1 vertices, hence five triangles.
        add(p, {0.5f, 0}, c); // the tip ends the walk
        break;
    }
    // Done after the walk so its indices stay valid, and the expired point can still serve as this
    // frame's tip. The + 1 removes that point as well.
    if (expired >= 0) {
        record.erase(record.begin(), record.begin() + expired + 1);
        timeRecord.erase(timeRecord.begin(), timeRecord.begin() + expired + 1);
    }
    m.subMeshes.resize(1);
    m.subMeshes[0] = destripifyIndices(strip_);
    f->markChanged();
}

} // namespace sb
