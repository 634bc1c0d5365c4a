#include "engine/core/Scheduler.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <algorithm>

namespace sb {

namespace {
// Free lists of sequence frames by size class (64-byte steps). Main thread only,
// like every sequence; blocks are kept for reuse rather than returned.
constexpr std::size_t kFrameClass = 64;
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kPooledClasses = 0; // let the address sanitizer see every frame's life
#else
constexpr std::size_t kPooledClasses = 32; // frames up to 2 KiB are pooled
#endif
struct FramePool {
    // An array cannot have zero elements, so one unused list remains when pooling is off.
    std::vector<void*> free[kPooledClasses > 0 ? kPooledClasses : 1];
    ~FramePool() {
        for (auto& list : free)
            for (void* p : list) ::operator delete(p);
    }
};
FramePool& framePool() {
    static FramePool pool;
    return pool;
}
} // namespace

void* Task::promise_type::operator new(std::size_t size) {
    // Rounds up to whole steps: 100 bytes give class 2 and a 128-byte block. The largest pooled
    // class is 31, or 1984 bytes; with no pooled classes every frame goes to the heap.
    std::size_t cls = (size + kFrameClass - 1) / kFrameClass;
    if (cls >= kPooledClasses) return ::operator new(size);
    auto& list = framePool().free[cls];
    if (!list.empty()) {
        void* p = list.back();
        list.pop_back();
        return p;
    }
    return ::operator new(cls* kFrameClass);
}

void Task::promise_type::operator delete(void* p, std::size_t size) noexcept {
    // Must match the computation in operator new, or a block would land in a list whose frames are
    // larger than it.
    std::size_t cls = (size + kFrameClass - 1) / kFrameClass;
    if (cls >= kPooledClasses) {
        ::operator delete(p);
        return;
    }
    auto& list = framePool().free[cls];
    // Keeping the block never fails once the list has room; grow it only while it is small.
    if (list.size() < list.capacity() || list.size() < 4096) {
        // Growing the list can throw, and this operator is noexcept; on failure the block is freed
        // below instead.
        try {
            list.push_back(p);
            return;
        } catch (...) {}
    }
    ::operator delete(p);
}

void Task::promise_type::unhandled_exception() {
    // Gameplay code throws nothing across frames; a sequence that does simply ends.
    Log::error("a timed sequence ended with an exception");
}

void TaskHandle::stop() {
    if (scheduler_) scheduler_->stop(id_);
}

bool TaskHandle::running() const { return scheduler_ && scheduler_->running(id_); }

Scheduler::~Scheduler() { clear(); }

void Scheduler::clear() {
    for (auto& s : slots_)
        if (s.handle) s.handle.destroy();
    slots_.clear();
    calls_.clear();
}

TaskHandle Scheduler::start(Behaviour& owner, Task task, double now, long long frame) {
    Task::Handle h = task.release();
    // An empty task takes no slot and yields an empty handle.
    if (!h) return {};
    if (slots_.capacity() == slots_.size()) slots_.reserve(std::max<size_t>(64, slots_.size() * 2));
    uint64_t id = nextId_++;
    owner.markScheduled();
    slots_.push_back({h, &owner, id, 0, frame, false});
    // The sequence runs at once, so it may already be finished when start returns; the handle then
    // reports it as not running.
    resumeSlot(slots_.size() - 1, now, frame);
    return TaskHandle(this, id);
}

void Scheduler::resumeSlot(size_t i, double now, long long frame) {
    Task::Handle h = slots_[i].handle;
    slots_[i].lastFrame = frame;
    // Cleared so that the wait that just ended is not mistaken for a new one after the resume.
    h.promise().wait = WaitKind::None;
    h.resume();
    // The slot vector may have grown while the sequence ran: index again.
    Slot& s = slots_[i];
    if (h.done()) {
        s.dead = true;
        return;
    }
    // Counted from the time passed in: at 10.0 a wait of 0.5 gives 10.5, and the first later frame
    // at or past that time resumes it.
    if (h.promise().wait == WaitKind::Seconds) s.wakeAt = now + double(h.promise().seconds);
}

void Scheduler::stop(uint64_t id) {
    // Only marked, since a sequence may stop itself and its frame must not be destroyed while it
    // runs.
    for (auto& s : slots_)
        if (s.id == id) s.dead = true;
}

bool Scheduler::running(uint64_t id) const {
    for (auto& s : slots_)
        if (s.id == id) return !s.dead;
    return false;
}

void Scheduler::stopAll(const Behaviour& owner) {
    for (auto& s : slots_)
        if (s.owner == &owner) s.dead = true;
}

// The target is held by Ref, so a call whose target is gone by then is dropped. op is kept by
// address and must outlive the call.
void Scheduler::schedule(Behaviour& target, const OpInfo& op, double at) {
    target.markScheduled();
    calls_.push_back({Ref<Behaviour>(&target), &op, at});
}

void Scheduler::cancelAll(const Behaviour& target) {
    // Marked, not erased: this may run from inside a due call while the list is walked.
    for (Call& c : calls_)
        if (c.target.rawPointer() == &target) c.op = nullptr;
}

void Scheduler::stopRetired() {
    for (Slot& s : slots_)
        if (!s.dead && s.owner->retired()) s.dead = true;
    for (Call& c : calls_)
        if (c.op && c.target && c.target->retired()) c.op = nullptr;
}

void Scheduler::resumeFrameWaits(double now, long long frame) {
    size_t n = slots_.size();
    for (size_t i = 0; i < n; ++i) {
        Slot& s = slots_[i];
        if (s.dead || s.lastFrame == frame) continue;
        WaitKind w = s.handle.promise().wait;
        if (w == WaitKind::Frame || (w == WaitKind::Seconds && s.wakeAt <= now)) resumeSlot(i, now, frame);
    }
    // Delayed calls due now, in the order they were scheduled; one scheduled by a due
    // call and due too runs in this walk. Each is marked done as it runs and the list
    // is compacted once at the end, however many fall due.
    for (size_t i = 0; i < calls_.size(); ++i) {
        if (!calls_[i].op || calls_[i].at > now) continue;
        const OpInfo* op = calls_[i].op;
        Ref<Behaviour> target = calls_[i].target;
        calls_[i].op = nullptr;
        if (Behaviour* b = target.get()) op->call(*b, Arg{});
    }
    std::erase_if(calls_, [](const Call& c) { return !c.op || !c.target; });
}

void Scheduler::resumeEndOfFrame(double now, long long frame) {
    size_t n = slots_.size();
    for (size_t i = 0; i < n; ++i) {
        Slot& s = slots_[i];
        if (s.dead) continue;
        // No frame check here: a sequence resumed earlier in the frame may still wait for its end.
        if (s.handle.promise().wait == WaitKind::EndOfFrame) resumeSlot(i, now, frame);
    }
}

// Call it between the resume passes, not from a sequence: erasing shifts the slot indexes they
// work with.
void Scheduler::collect() {
    bool any = false;
    for (auto& s : slots_)
        if (s.dead) {
            s.handle.destroy();
            s.handle = {};
            any = true;
        }
    if (any) std::erase_if(slots_, [](const Slot& s) { return !s.handle; });
}

size_t Scheduler::activeCount() const {
    size_t n = 0;
    for (auto& s : slots_) n += !s.dead;
    return n;
}

} // namespace sb
