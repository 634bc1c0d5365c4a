/*
 * Walks the active scene depth first, fills one RenderFrame and passes it to the renderer if one
 * is set. visit() sorts an object's components in a first pass, adds their draws in a second and
 * then goes down to the children. The camera and light are only remembered on the way;
 * finishCamera() writes them into the frame after the walk. `animators_` works as a stack, cut
 * back when a subtree is done, so that applyAnimated() sees just the animators on the current
 * object and above it.
 */
#include "engine/render/RenderSystem.h"

#include "engine/anim/AnimController.h"
#include "engine/core/Log.h"
#include "engine/core/ViewCamera.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/render/CircleOutline.h"
#include "engine/render/DirectionalLightRef.h"
#include "engine/render/LineStripRef.h"
#include "engine/render/MeshFilterRef.h"
#include "engine/render/RendererRef.h"
#include "engine/render/WorldTextRef.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace sb {
namespace {

// Tells the second pass of visit() which type to cast a pending behaviour to, so the kind pushed
// must match the component's real type.
enum PendingKind : uint8_t { PendingRenderer, PendingLine, PendingText, PendingParticles };

constexpr std::string_view kBaseColor = "_BaseColor";
constexpr std::string_view kEmissionColor = "_EmissionColor";
constexpr std::string_view kEmissionStrength = "_EmissionStrength";

// Channels 0 to 3 are red, green, blue and alpha; another index, such as -1, leaves the colour
// unchanged.
void setChannel(ColorRgba& c, int channel, float v) {
    switch (channel) {
    case 0:
        c.r = v;
        break;
    case 1:
        c.g = v;
        break;
    case 2:
        c.b = v;
        break;
    case 3:
        c.a = v;
        break;
    default:
        break;
    }
}

ColorRgba multiply(ColorRgba a, ColorRgba b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

} // namespace

RenderSystem::RenderSystem(Engine& engine) : engine_(engine) {}
RenderSystem::~RenderSystem() = default;

void RenderSystem::setRenderer(FrameRenderer* renderer) { renderer_ = renderer; }

void RenderSystem::releaseMesh(const MeshData* mesh) {
    if (renderer_ && mesh) renderer_->releaseMesh(mesh);
}

void RenderSystem::draw(Scene& scene) {
    // Returning before the reset means frame() still holds whatever the last filling draw left
    // there.
    if (!renderer_ && !fillWithoutRenderer_) return;
    frame_.reset();
    camera_ = nullptr;
    light_ = nullptr;
    animators_.clear();
    for (size_t i = 0; i < scene.roots().size(); ++i) visit(*scene.roots()[i]);
    // Has to wait for the whole walk, since the main camera or the light may sit on the last
    // object visited.
    finishCamera();
    if (UiSystem* ui = engine_.system<UiSystem>()) ui->drawList().appendTo(frame_);
    if (renderer_) {
        renderer_->draw(frame_);
        // Filling the frame alone does not count: screenshot() relies on this being above 0 only
        // once a renderer has drawn something.
        ++framesDrawn_;
    }
}

void RenderSystem::finishCamera() {
    if (!camera_) {
        // Nothing of the world shows without a camera; the interface still does.
        frame_.meshes.clear();
        frame_.lines.clear();
        frame_.linePoints.clear();
        frame_.particles.clear();
        frame_.overlayParticles.clear();
        frame_.worldTexts.clear();
        frame_.clearColor = {0, 0, 0, 1};
        return;
    }
    const SceneTransform& t = camera_->transform();
    RenderCamera& c = frame_.camera;
    c.position = t.position();
    c.rotation = t.rotation();
    c.orthographic = camera_->orthographic;
    c.fieldOfView = camera_->fieldOfView;
    c.orthographicSize = camera_->orthographicSize;
    c.nearClip = camera_->nearClip;
    c.farClip = camera_->farClip;
    frame_.clearColor = camera_->clearColor;
    if (light_) {
        frame_.light.direction = light_->transform().forward();
        frame_.light.color = light_->color;
        frame_.light.intensity = light_->intensity;
        frame_.light.ambient = light_->ambient;
    } else {
        frame_.light = DirectionalLight{};
    }
}

void RenderSystem::visit(SceneTransform& t) {
    SceneObject& o = t.object();
    if (!o.isActiveSelf()) return; // the walk only reaches objects whose ancestors are active
    // With 2 animators above, the mark is 2; an object adding 1 makes it 3 for itself and its
    // subtree, and the resize at the end returns to 2 before a sibling is visited.
    const size_t animatorMark = animators_.size();

    // First pass: sort the object's components, so that what others depend on
    // (its mesh, animated values, outlines) is known before anything is added.
    pending_.clear();
    MeshFilterRef* filter = nullptr;
    RendererRef* firstRenderer = nullptr;
    for (const auto& owned : o.behaviours()) {
        Behaviour* b = owned.get();
        switch (b->drawRole()) {
        case DrawRole::None:
        case DrawRole::UiImage: // drawn by the interface list
        case DrawRole::UiText:
            break;
        case DrawRole::Render: {
            auto* rc = static_cast<RenderComponent*>(b);
            switch (rc->renderKind()) {
            case RenderComponent::Kind::MeshFilter:
                // The first mesh holder wins; its enabled flag is not consulted here or in the
                // second pass.
                if (!filter) filter = static_cast<MeshFilterRef*>(rc);
                break;
            case RenderComponent::Kind::Renderer:
                // Taken even when disabled, because addParticles() must see a disabled renderer in
                // order to hide the particles.
                if (!firstRenderer) firstRenderer = static_cast<RendererRef*>(rc);
                pending_.push_back({b, PendingRenderer});
                break;
            case RenderComponent::Kind::LineStrip:
                pending_.push_back({b, PendingLine});
                break;
            case RenderComponent::Kind::WorldText:
                pending_.push_back({b, PendingText});
                break;
            case RenderComponent::Kind::CircleOutline:
                if (rc->enabled()) static_cast<CircleOutline*>(rc)->apply();
                break;
            case RenderComponent::Kind::Light:
                if (!light_ && rc->enabled()) light_ = static_cast<DirectionalLightRef*>(rc);
                break;
            }
            break;
        }
        case DrawRole::Particles:
            pending_.push_back({b, PendingParticles});
            break;
        case DrawRole::Animator:
            // An animator without override entries could change nothing, so it is kept out of the
            // list searched for each sub-mesh.
            if (auto* ac = static_cast<AnimController*>(b); !ac->materialOverrides().entries().empty())
                animators_.push_back(ac);
            break;
        case DrawRole::Camera:
            if (auto* cam = static_cast<ViewCamera*>(b); !camera_ && cam->isMain && cam->enabled()) camera_ = cam;
            break;
        }
    }

    // Second pass: add what is enabled. A renderer without a mesh holder on an
    // emitter's object draws that emitter's particles instead of a mesh.
    RendererRef* particleRenderer = filter ? nullptr : firstRenderer;
    for (const Pending& p : pending_) {
        if (!p.behaviour->enabled()) continue;
        switch (p.kind) {
        case PendingRenderer:
            if (filter) addMesh(o, *filter, *static_cast<RendererRef*>(p.behaviour));
            break;
        case PendingLine: {
            const auto& line = *static_cast<LineStripRef*>(p.behaviour);
            // Written as a negated test so that a NaN width is skipped along with zero and
            // negative ones.
            if (line.points.size() < 2 || !(line.width > 0)) break;
            const Mat4& world = o.transform().localToWorld();
            LineStrip& l = frame_.lines.emplace_back();
            // All strips share one point list. If it already holds 10 points, a looped line of 4
            // gets firstPoint 10, appends 5 and ends with pointCount 5.
            l.firstPoint = uint32_t(frame_.linePoints.size());
            l.width = line.width;
            l.color = line.color;
            for (const Vec3& q : line.points)
                frame_.linePoints.push_back(line.worldSpace ? q : world.transformPoint(q));
            // Repeats the first point as stored, already in world space, to close the strip.
            if (line.loop) frame_.linePoints.push_back(frame_.linePoints[l.firstPoint]);
            l.pointCount = uint32_t(frame_.linePoints.size()) - l.firstPoint;
            break;
        }
        case PendingText: {
            const auto& text = *static_cast<WorldTextRef*>(p.behaviour);
            if (text.text.empty() || !(text.size > 0)) break;
            // The offset is added along the world axes; the object's rotation and scale do not
            // affect it.
            frame_.addWorldText(o.transform().position() + text.offset, text.text, text.size, text.color).bold =
                text.bold;
            break;
        }
        case PendingParticles:
            addParticles(*static_cast<ParticleEmitter*>(p.behaviour), particleRenderer);
            break;
        }
    }

    // `pending_` is one list shared by the whole recursion and a child clears it, so children can
    // be visited only after the loop over it has ended.
    for (size_t i = 0; i < t.children().size(); ++i) visit(*t.children()[i]);
    animators_.resize(animatorMark);
}

void RenderSystem::addMesh(SceneObject& o, MeshFilterRef& filter, RendererRef& renderer) {
    const MeshData* mesh = filter.meshData();
    if (!mesh) return;
    const uint32_t version = filter.version();
    const Mat4& world = o.transform().localToWorld();
    const int subMeshes = int(mesh->subMeshes.size());
    const int materials = renderer.materialCount();
    // A mesh whose sub-mesh list is empty adds no draw at all.
    for (int i = 0; i < subMeshes; ++i) {
        if (mesh->subMeshes[size_t(i)].empty()) continue;
        // Sub-meshes past the list reuse the last material: 4 sub-meshes with 2 materials take 0,
        // 1, 1, 1. An empty slot gives null and so the default RenderMaterial.
        const MaterialRef* m = materials > 0 ? renderer.sharedMaterial(std::min(i, materials - 1)) : nullptr;
        RenderMaterial rm = m ? m->renderMaterial(&engine_) : RenderMaterial{};
        // `rm` is a local value, so overrides never reach the shared material. They go in before
        // the transparency test because they may lower the alpha: an animated 0.5 makes an opaque
        // material see-through for this draw.
        applyAnimated(o, rm);
        // An alpha below 1 is always honoured, even on a material not marked see-through.
        rm.transparent = rm.transparent || rm.color.a < 0.999f;
        MeshDraw& d = frame_.addMesh(mesh, version, world, rm);
        d.subMesh = subMeshes == 1 ? -1 : i;
    }
}

// Animators are applied outermost first, so where two write the same channel of the same object
// the nearest one wins. Entries not written, or aimed at another object, are passed over. The
// strength is a single value and is taken only from an entry with a negative channel.
void RenderSystem::applyAnimated(const SceneObject& o, RenderMaterial& m) const {
    for (const AnimController* ac : animators_)
        for (const MaterialOverrides::Entry& e : ac->materialOverrides().entries()) {
            if (!e.written || e.target.get() != &o) continue;
            if (e.property == kBaseColor) setChannel(m.color, e.channel, e.value);
            else if (e.property == kEmissionColor) setChannel(m.emission, e.channel, e.value);
            else if (e.property == kEmissionStrength && e.channel < 0) m.emissionStrength = e.value;
        }
}

// Tint and texture are looked up once and used for every particle of the emitter. Without a
// renderer or a first material they stay white and untextured. Animated overrides are not applied
// here.
void RenderSystem::addParticles(ParticleEmitter& emitter, RendererRef* particleRenderer) {
    ColorRgba tint{1, 1, 1, 1};
    TextureId texture = kNoTexture;
    if (particleRenderer) {
        if (!particleRenderer->enabled()) return;
        if (const MaterialRef* m = particleRenderer->sharedMaterial(0)) {
            const RenderMaterial rm = m->renderMaterial(&engine_);
            tint = rm.color;
            texture = rm.texture;
        }
    }
    for (const Particle& p : emitter.particles()) {
        // Tint and particle colour multiply per channel, alpha included: a tint alpha of 0.5 on a
        // particle at 0.5 gives 0.25.
        ParticleQuad& q =
            frame_.addParticle(emitter.worldPosition(p), p.size, multiply(tint, p.color), emitter.overInterface);
        q.rotation = p.rotation;
        q.texture = texture;
    }
}

bool RenderSystem::screenshot(const std::string& path) {
    if (!renderer_ || framesDrawn_ == 0) {
        Log::error("screenshot " + path + ": no frame has been drawn");
        return false;
    }
    return renderer_->writePng(path);
}

} // namespace sb
