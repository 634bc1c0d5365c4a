// Timed sequences: C++20 coroutines owned by the behaviour that starts them.
//   Task Blink() { for (;;) { co_await WaitSeconds{0.5f}; ... } }
//   TaskHandle h = startSequence(Blink());
// The first step runs at once, in the caller's frame. Waits are in game time, so
// slow motion stretches them. Every sequence stops when its behaviour is destroyed;
// Refs kept across a wait must be checked again after it.
#pragma once

// The browser build's libc++ (13) has coroutines only as <experimental/coroutine>:
// the names used here are brought into std from there.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif
#include <cstddef>
#include <cstdint>
#include <utility>

namespace sb {

enum class WaitKind { None, Frame, Seconds, EndOfFrame };

class Task {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        float seconds = 0;
        // Sequence frames come from a recycling pool, so that a sequence started in
        // a steady frame (a text pulse, a countdown) allocates nothing once warm.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : h_(h) {}
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }

private:
    Handle h_;
};

// Waits until the next frame's sequence phase.
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept { h.promise().wait = WaitKind::Frame; }
    void await_resume() const noexcept {}
};

// Waits `seconds` of game time (scaled by the time scale).
struct WaitSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept {
        h.promise().wait = WaitKind::Seconds;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};

// Waits until the end of this frame, after drawing.
struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept { h.promise().wait = WaitKind::EndOfFrame; }
    void await_resume() const noexcept {}
};

class Scheduler;

// Names a running sequence; stop() ends it. A default handle names nothing.
class TaskHandle {
public:
    TaskHandle() = default;
    TaskHandle(Scheduler* s, uint64_t id) : scheduler_(s), id_(id) {}
    void stop();
    bool running() const;
    explicit operator bool() const { return running(); }

private:
    Scheduler* scheduler_ = nullptr;
    uint64_t id_ = 0;
};

} // namespace sb
