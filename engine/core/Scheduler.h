// Runs the timed sequences and the delayed calls by operation name. One per
// engine; sequences belong to their behaviour and stop when it is destroyed.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Task.h"

#include <cstdint>
#include <vector>

namespace sb {

class Scheduler {
public:
    ~Scheduler();

    TaskHandle start(Behaviour& owner, Task task, double now, long long frame);
    void stop(uint64_t id);
    bool running(uint64_t id) const;
    void stopAll(const Behaviour& owner);
    void schedule(Behaviour& target, const OpInfo& op, double at);
    void cancelAll(const Behaviour& target);
    // stopAll and cancelAll for every retired behaviour, in one pass.
    void stopRetired();

    // Frame step 7: sequences waiting a frame or whose game time has come, then due calls.
    void resumeFrameWaits(double now, long long frame);
    // Frame step 10: sequences waiting for the end of the frame.
    void resumeEndOfFrame(double now, long long frame);
    // Frees the frames of finished and stopped sequences.
    void collect();
    size_t activeCount() const;
    void clear();

private:
    struct Slot {
        Task::Handle handle;
        const Behaviour* owner = nullptr;
        uint64_t id = 0;
        double wakeAt = 0;
        long long lastFrame = -1;
        bool dead = false;
    };
    struct Call {
        Ref<Behaviour> target;
        const OpInfo* op = nullptr; // nullptr: done or cancelled, dropped at the next walk
        double at = 0;
    };
    void resumeSlot(size_t i, double now, long long frame);

    std::vector<Slot> slots_;
    std::vector<Call> calls_;
    uint64_t nextId_ = 1;
};

} // namespace sb
