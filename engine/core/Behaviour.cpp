#include "engine/core/Behaviour.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include <mutex>
#include <vector>

namespace sb {

// The operations every behaviour has, for event bindings in scene data ("switch the
// item button off once the bombs are used up"). Registered by hand: "Behaviour" is
// the base of every type and never a component of its own (it has no create).
[[maybe_unused]] static const bool sbRegisteredBehaviour = [] {
    TypeInfo& info = TypeRegistry::add("Behaviour");
    info.ops.push_back({"SetEnabled", ArgKind::Bool, [](Reflected& o, const Arg& a) {
                            // An argument that holds no bool counts as false, so the binding then
                            // disables the behaviour.
                            const bool* on = std::get_if<bool>(&a);
                            static_cast<Behaviour&>(o).setEnabled(on ? *on : false);
                        }});
    return true;
}();

SceneTransform& Behaviour::transform() const { return object().transform(); }
Scene& Behaviour::scene() const {
    Scene* s = object().scene();
    SB_ASSERT(s, "a behaviour reaches for its scene while its object belongs to none");
    return *s;
}
Engine& Behaviour::engine() const { return engine_ ? *engine_ : scene().engine(); }
Time& Behaviour::sceneTime() const { return engine().time(); }

void Behaviour::markCreated(Engine* engine) {
    created_ = true;
    engine_ = engine;
    time_ = engine ? &engine->time() : nullptr;
}
Input& Behaviour::input() const { return engine().input(); }

namespace {
// Pools of behaviour-sized blocks, one per 16-byte size class, carved from 64 KiB
// chunks in the order asked for; a freed block is reused by the next behaviour of
// its class. Behaviours are made on the loading thread too: one lock. The pools
// are never torn down, so a behaviour freed by a static owner at exit still finds
// them.
constexpr std::size_t kBlockStep = 16;
constexpr std::size_t kChunkBytes = 64 * 1024;
#if defined(__SANITIZE_ADDRESS__)
#define SB_BEHAVIOUR_POOLS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SB_BEHAVIOUR_POOLS 0
#endif
#endif
#ifndef SB_BEHAVIOUR_POOLS
#define SB_BEHAVIOUR_POOLS 1
#endif
// Under the address sanitizer every behaviour's life stays its own, for it to see.
constexpr std::size_t kPooledClasses = SB_BEHAVIOUR_POOLS ? 64 : 0; // up to 1 KiB
struct BehaviourPools {
    struct Pool {
        std::vector<void*> free;
        char* next = nullptr;
        char* end = nullptr;
    };
    std::mutex lock;
    Pool pools[kPooledClasses > 0 ? kPooledClasses : 1];
    std::vector<void*> chunks;
};
BehaviourPools& behaviourPools() {
    static BehaviourPools* pools = new BehaviourPools;
    return *pools;
}
std::size_t sizeClass(std::size_t size) { return (size + kBlockStep - 1) / kBlockStep; }
} // namespace

void* Behaviour::operator new(std::size_t size) {
    const std::size_t cls = sizeClass(size);
    if (cls >= kPooledClasses) return ::operator new(size);
    BehaviourPools& all = behaviourPools();
    std::lock_guard<std::mutex> hold(all.lock);
    BehaviourPools::Pool& pool = all.pools[cls];
    if (!pool.free.empty()) {
        void* p = pool.free.back();
        pool.free.pop_back();
        return p;
    }
    const std::size_t bytes = cls * kBlockStep;
    if (std::size_t(pool.end - pool.next) < bytes) {
        all.chunks.push_back(nullptr); // room first, so a chunk is never lost to a throw
        char* chunk = static_cast<char*>(::operator new(kChunkBytes));
        all.chunks.back() = chunk;
        pool.next = chunk;
        pool.end = chunk + kChunkBytes;
    }
    void* p = pool.next;
    pool.next += bytes;
    return p;
}

void Behaviour::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    const std::size_t cls = sizeClass(size);
    if (cls >= kPooledClasses) {
        ::operator delete(p);
        return;
    }
    BehaviourPools& all = behaviourPools();
    std::lock_guard<std::mutex> hold(all.lock);
    try {
        all.pools[cls].free.push_back(p);
    } catch (...) {
        // No room to note it: the block is not reused, which is all.
    }
}

void Behaviour::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    Scene* s = object_ ? object_->scene() : nullptr;
    if (!s || !s->running() || object_->isTemplate() || !object_->isVisible()) return;
    if (on) {
        s->bringUp(*this);
    } else if (enableCalled_) {
        setEnableCalled(false);
        onDisable();
    }
}

void Behaviour::setEnableCalled(bool on) {
    enableCalled_ = on;
    if (object_ && object_->scene()) object_->scene()->updateCalls(*this);
}

// The first-frame pass calls this before onStart, so the behaviour has left the pending list by
// the time its own start code runs.
void Behaviour::markStarted() {
    started_ = true;
    if (object_ && object_->scene()) object_->scene()->updateCalls(*this);
}

void Behaviour::dropFromList(CallKind kind) {
    if (object_ && object_->scene()) object_->scene()->calls(kind).remove(*this);
}

bool Behaviour::isEnabledAndVisible() const { return enabled_ && object_ && object_->isVisible(); }

bool Behaviour::isBeingDestroyed() const { return object_ && object_->isBeingDestroyed(); }

TaskHandle Behaviour::startSequence(Task task) {
    Engine& e = engine();
    return e.scheduler().start(*this, std::move(task), e.time().time, e.time().frameCount);
}

void Behaviour::stopAllSequences() {
    // Checked step by step because engine() asserts without a scene; a detached behaviour simply
    // has nothing to stop.
    if (object_ && object_->scene() && object_->scene()->hasEngine()) engine().scheduler().stopAll(*this);
}

void Behaviour::invoke(std::string_view op, float delay) {
    const OpInfo* info = typeInfo() ? typeInfo()->findOp(op) : nullptr;
    if (!info) {
        Log::error("delayed call: " + std::string(typeName()) + " on \"" + object_->path() + "\" has no operation \"" +
                   std::string(op) + "\"");
        return;
    }
    // The due time is absolute and in scaled game time: a delay of 2 at time 12.5 is due at 14.5,
    // which takes 4 real seconds at a time scale of 0.5.
    engine().scheduler().schedule(*this, *info, engine().time().time + double(delay));
}

void Behaviour::cancelInvokes() { engine().scheduler().cancelAll(*this); }

std::string_view Behaviour::typeName() const { return typeInfo() ? std::string_view(typeInfo()->name) : "Behaviour"; }

void Behaviour::fieldError(std::string_view field, std::string_view reason) const {
    // Placeholders let a behaviour report errors before it is attached.
    std::string sceneName = object_ && object_->scene() ? object_->scene()->name() : "?";
    std::string objectPath = object_ ? object_->path() : "?";
    Log::error("scene \"" + sceneName + "\", object \"" + objectPath + "\", " + std::string(typeName()) + "." +
               std::string(field) + ": " + std::string(reason));
}

bool Behaviour::fieldErrorOnce(std::string_view field, std::string_view reason) const {
    if (!reportedFields_) reportedFields_ = std::make_unique<std::vector<std::string>>();
    for (const std::string& f : *reportedFields_)
        if (f == field) return false;
    reportedFields_->emplace_back(field);
    fieldError(field, reason);
    return true;
}

} // namespace sb
