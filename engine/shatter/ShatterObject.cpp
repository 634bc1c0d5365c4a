#include "engine/shatter/ShatterObject.h"

#include "engine/core/Engine.h"
#include "engine/core/LoadWorker.h"
#include "engine/core/Log.h"
#include "engine/geometry/ConvexHull.h"
#include "engine/geometry/MeshVolume.h"
#include "engine/geometry/Shatter.h"
#include "engine/physics/Collider3D.h"
#include "engine/physics/MeshShape.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/render/MeshFilterRef.h"
#include "engine/render/RendererRef.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace sb {

namespace {

uint64_t drawSeed(Scene& scene) {
    // Without an engine there is no random source, so the seed is fixed.
    if (!scene.hasEngine()) return 1;
    Random& r = scene.engine().random();
    const uint64_t hi = uint64_t(r.range(0, INT_MAX)), lo = uint64_t(r.range(0, INT_MAX));
    // Two draws of up to 31 bits sit side by side; the lowest bit is set so that the seed is never
    // 0.
    return (hi << 31 | lo) | 1u;
}

// What the pieces take over from the subject, read before anything is made.
struct Inherited {
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};
    // Borrowed from the subject, so usable only while its components exist.
    const RendererRef* renderer = nullptr;
    const Collider3D* collider = nullptr;
    float mass = 1;
    float drag = 0, angularDrag = 0.05f;
    bool useGravity = true;
    Vec3 velocity, angularVelocity; // world; radians/s
};

Inherited inheritedFrom(const SceneObject& subject) {
    Inherited in;
    const SceneTransform& t = subject.transform();
    in.position = t.position();
    in.rotation = t.rotation();
    in.scale = t.worldScale();
    in.renderer = subject.getComponent<RendererRef>();
    for (const Collider3D* c : subject.getComponents<Collider3D>())
        if (!c->isTrigger) {
            in.collider = c;
            break;
        }
    if (const RigidBody3D* rb = subject.getComponent<RigidBody3D>()) {
        in.mass = rb->mass;
        in.drag = rb->drag;
        in.angularDrag = rb->angularDrag;
        in.useGravity = rb->useGravity;
        in.velocity = rb->velocity();
        in.angularVelocity = rb->angularVelocity();
    }
    return in;
}

// The geometry of a break: everything that needs only the subject's mesh, so
// that it can be made on any thread.
struct Plan {
    struct Piece {
        MeshData mesh; // centred on its centre of volume
        MeshData hull;
        Vec3 centre; // in the subject's local space
        float volumeShare = 0;
        int index = 0; // place in the cut
    };
    std::vector<Piece> pieces;
    std::vector<LogCapture::Line> log; // lines held back on a worker
};

// The workers that make breaks' cuts. A break's pieces each cut their next break
// ahead, all in the frame they appear: a thread made for each of those cost the
// frame about a millisecond apiece, and many of them at once took the processor
// from it. A few long-lived workers take the cuts in the order asked instead, at
// a lowered share of the processor (Linux: a thread's nice value is its own).
// A cut nobody waits for any more is still made, and dropped.
class CuttingWorkers {
public:
    static CuttingWorkers& get() {
        static CuttingWorkers workers;
        return workers;
    }
    std::future<Plan> cut(std::function<Plan()> work) {
        std::packaged_task<Plan()> task(std::move(work));
        std::future<Plan> plan = task.get_future();
        {
            std::lock_guard lock(mutex_);
            if (threads_.empty()) start();
            queue_.push_back(std::move(task));
        }
        wake_.notify_one();
        return plan;
    }
    ~CuttingWorkers() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

private:
    void start() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const unsigned count = std::clamp(cores / 2, 1u, 4u);
        for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { run(); });
    }
    void run() {
#if defined(__linux__)
        setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
#endif
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_) return; // at exit: cuts not begun are dropped
            std::packaged_task<Plan()> task = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<Plan()>> queue_;
    std::vector<std::thread> threads_;
    bool stop_ = false;
};

// Works only on its arguments, which lets a worker run it. volume must be above 0, as
// readSubject() ensures, since each share is divided by it.
Plan planBreak(const MeshData& source, float volume, const ShatterObjectOptions& options, uint64_t seed) {
    Plan plan;
    ShatterOptions cut;
    cut.minPieceFraction = options.minPieceFraction;
    std::vector<MeshData> parts = shatter(source, options.cuttingSteps, seed, cut);
    std::vector<float> volumes(parts.size());
    // Measured for all parts before the loop below moves their meshes away.
    for (size_t i = 0; i < parts.size(); ++i) volumes[i] = meshVolume(parts[i]);
    std::vector<size_t> kept(parts.size());
    for (size_t i = 0; i < kept.size(); ++i) kept[i] = i;
    // With volumes 5, 1, 3, 4 and maxPieces 2, the first sort gives 0, 3, 2, 1, the resize keeps 0
    // and 3, and the second sort restores cut order. Equal volumes favour the part cut first.
    if (options.maxPieces > 0 && kept.size() > size_t(options.maxPieces)) {
        // The largest, still in the order cut.
        std::stable_sort(kept.begin(), kept.end(), [&](size_t a, size_t b) { return volumes[a] > volumes[b]; });
        kept.resize(size_t(options.maxPieces));
        std::sort(kept.begin(), kept.end());
    }
    plan.pieces.reserve(kept.size());
    for (size_t i : kept) {
        Plan::Piece p;
        p.mesh = std::move(parts[i]);
        // The piece's origin at its centre of volume, so that it turns about it.
        p.centre = recentreMesh(p.mesh);
        // Taken after the recentring, so that hull and mesh share one origin.
        p.hull = convexHull(p.mesh);
        // A share of the whole subject, not of the kept pieces: the mass of dropped pieces is not
        // handed to the others.
        p.volumeShare = volumes[i] / volume;
        // The place among all parts, so object names can skip numbers when maxPieces drops some.
        p.index = int(i);
        plan.pieces.push_back(std::move(p));
    }
    return plan;
}

SceneObject* makePiece(Scene& scene, const SceneObject& subject, const Inherited& in, Plan::Piece& p) {
    const Vec3 at = subject.transform().transformPoint(p.centre);
    SceneObject* piece = scene.createObject(subject.name + "_piece" + std::to_string(p.index));
    piece->tag = subject.tag;
    piece->layer = subject.layer;
    SceneTransform& t = piece->transform();
    t.setPositionAndRotation(at, in.rotation);
    t.setLocalScale(in.scale);

    piece->addComponent<MeshFilterRef>()->setMesh(std::move(p.mesh));
    if (in.renderer) piece->addComponent<RendererRef>()->materials = in.renderer->materials;
    if (!p.hull.positions.empty()) {
        auto* shape = piece->addComponent<MeshShape>();
        shape->convex = true;
        if (in.collider) {
            shape->friction = in.collider->friction;
            shape->bounciness = in.collider->bounciness;
        }
        shape->setHull(std::move(p.hull));
    }
    auto* rb = piece->addComponent<RigidBody3D>();
    rb->mass = std::max(in.mass * p.volumeShare, 1e-4f);
    rb->drag = in.drag;
    rb->angularDrag = in.angularDrag;
    rb->useGravity = in.useGravity;
    // A turning subject hands each piece the speed of the point it came from.
    rb->setVelocity(in.velocity + Vec3::cross(in.angularVelocity, at - in.position));
    rb->setAngularVelocity(in.angularVelocity);
    return piece;
}

// Reads what a break cuts; false (with one error line when it is a fault of
// the subject) when there is nothing to cut.
bool readSubject(const SceneObject& subject, MeshData& source, float& volume) {
    if (subject.isBeingDestroyed() || subject.isTemplate()) return false;
    if (!shatterSourceMesh(subject, source)) {
        Log::error("shatter: \"" + subject.path() + "\" has no mesh to break (no MeshFilterRef or MeshShape with one)");
        return false;
    }
    volume = meshVolume(source);
    // The negated test also refuses a NaN volume.
    if (!source.valid() || !(volume > 0)) {
        Log::error("shatter: the mesh of \"" + subject.path() + "\" encloses no volume; it is left whole");
        return false;
    }
    return true;
}

// Replaces the subject by the planned pieces.
std::vector<SceneObject*> placePieces(Scene& scene, SceneObject& subject, Plan& plan, bool destroySubject) {
    // Written before anything else, as if the cut had just been made here; the plan of a direct
    // call holds no lines.
    for (const LogCapture::Line& l : plan.log) Log::write(l.level, l.text);
    std::vector<SceneObject*> pieces;
    if (plan.pieces.empty()) {
        Log::error("shatter: cutting \"" + subject.path() + "\" left no piece; it is left whole");
        return pieces;
    }
    // Read once before the first piece is made, so that all pieces take over the same state.
    const Inherited in = inheritedFrom(subject);
    pieces.reserve(plan.pieces.size());
    for (Plan::Piece& p : plan.pieces) pieces.push_back(makePiece(scene, subject, in, p));
    if (destroySubject) scene.destroy(&subject);
    return pieces;
}

} // namespace

bool shatterSourceMesh(const SceneObject& subject, MeshData& out) {
    // A filter with no mesh, or an empty one, falls through to the shape.
    if (const MeshFilterRef* filter = subject.getComponent<MeshFilterRef>())
        if (const MeshData* m = filter->meshData(); m && !m->positions.empty()) {
            // A copy, so that a worker does not depend on the component staying unchanged or
            // alive.
            out = *m;
            return true;
        }
    if (const MeshShape* shape = subject.getComponent<MeshShape>(); shape && !shape->mesh().positions.empty()) {
        out = shape->mesh();
        return true;
    }
    return false;
}

std::vector<SceneObject*> shatterObject(Scene& scene, SceneObject& subject, int cuttingSteps, bool destroySubject) {
    ShatterObjectOptions options;
    options.cuttingSteps = cuttingSteps;
    options.destroySubject = destroySubject;
    return shatterObject(scene, subject, options);
}

std::vector<SceneObject*> shatterObject(Scene& scene, SceneObject& subject, const ShatterObjectOptions& options) {
    MeshData source;
    float volume = 0;
    if (!readSubject(subject, source, volume)) return {};
    // Reached only with a mesh that can be cut, so a refused break draws no random numbers.
    Plan plan = planBreak(source, volume, options, options.seed ? options.seed : drawSeed(scene));
    return placePieces(scene, subject, plan, options.destroySubject);
}

struct ShatterJob::State {
    std::future<Plan> plan;
    bool destroySubject = true;
    // Made ahead by prepare(), not yet taken by start(): what it was made from.
    bool prepared = false;
    MeshData source;
    ShatterObjectOptions options;
};

namespace {
template <class T>
bool sameValues(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}
bool sameMesh(const MeshData& a, const MeshData& b) {
    if (!sameValues(a.positions, b.positions) || !sameValues(a.uvs, b.uvs) || !sameValues(a.colors, b.colors) ||
        !sameValues(a.normals, b.normals) || a.subMeshes.size() != b.subMeshes.size())
        return false;
    for (size_t i = 0; i < a.subMeshes.size(); ++i)
        if (!sameValues(a.subMeshes[i], b.subMeshes[i])) return false;
    return true;
}
// The options that shape the cut (destroySubject only matters when the pieces come).
bool sameCut(const ShatterObjectOptions& a, const ShatterObjectOptions& b) {
    return a.cuttingSteps == b.cuttingSteps && a.seed == b.seed && a.minPieceFraction == b.minPieceFraction &&
           a.maxPieces == b.maxPieces;
}
} // namespace

ShatterJob::ShatterJob() = default;
ShatterJob::~ShatterJob() = default; // a cut still being made is dropped when done
ShatterJob::ShatterJob(ShatterJob&&) noexcept = default;
ShatterJob& ShatterJob::operator=(ShatterJob&&) noexcept = default;

bool ShatterJob::prepare(Scene& scene, SceneObject& subject, const ShatterObjectOptions& options) {
    state_.reset();
    MeshData source;
    float volume = 0;
    if (!readSubject(subject, source, volume)) return false;
    // The seed is drawn here, on the main thread, so breaks repeat with --seed.
    const uint64_t seed = options.seed ? options.seed : drawSeed(scene);
    state_ = std::make_unique<State>();
    state_->destroySubject = options.destroySubject;
    state_->options = options;
    auto work = [source, volume, options, seed] {
        LogHold hold;
        Plan plan = planBreak(source, volume, options, seed);
        plan.log = hold.take();
        return plan;
    };
    // Without threads (the browser) the plan is made when it is collected.
    if constexpr (kHasThreads) state_->plan = CuttingWorkers::get().cut(std::move(work));
    else state_->plan = std::async(std::launch::deferred, std::move(work));
    state_->source = std::move(source);
    state_->prepared = true;
    return true;
}

bool ShatterJob::start(Scene& scene, SceneObject& subject, const ShatterObjectOptions& options) {
    if (state_ && state_->prepared) {
        MeshData source;
        if (!subject.isBeingDestroyed() && !subject.isTemplate() && shatterSourceMesh(subject, source) &&
            sameCut(state_->options, options) && sameMesh(source, state_->source)) {
            state_->prepared = false;
            state_->destroySubject = options.destroySubject;
            state_->source = MeshData{};
            return true;
        }
    }
    if (!prepare(scene, subject, options)) return false;
    state_->prepared = false;
    state_->source = MeshData{};
    return true;
}

bool ShatterJob::pending() const { return state_ && !state_->prepared && state_->plan.valid(); }

bool ShatterJob::ready(Engine& engine) const {
    if (!pending()) return false;
    const std::future<Plan>& plan = state_->plan;
    // A deferred plan (no threads) is made by finish() itself: nothing to wait for.
    if (plan.wait_for(std::chrono::seconds(0)) != std::future_status::timeout) return true;
    if (!engine.config().headless) return false;
    engine.waitForWorker([&] { plan.wait(); });
    return true;
}

std::vector<SceneObject*> ShatterJob::finish(Scene& scene, SceneObject& subject) {
    if (!pending()) return {};
    // Blocks until the worker is done; a deferred plan is made right here, on the calling thread.
    Plan plan = state_->plan.get();
    const bool destroySubject = state_->destroySubject;
    state_.reset();
    // Checked after the wait, since the subject may have been marked for destruction since
    // start(). The reference itself must still be valid.
    if (subject.isBeingDestroyed()) return {};
    return placePieces(scene, subject, plan, destroySubject);
}

} // namespace sb
