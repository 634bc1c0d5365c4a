/*
 * Registers the three test behaviours with the engine and holds the journal that Recorder's hooks
 * append to.
 */
#include "CoreTestTypes.h"

namespace sbtest {
std::vector<std::string>& journal() {
    // One list for the whole process, so lines from earlier calls stay until a caller clears them.
    static std::vector<std::string> j;
    return j;
}
} // namespace sbtest

using sbtest::Costly;
using sbtest::Quiet;
using sbtest::Recorder;

SB_REGISTER(Recorder, Behaviour) {
    t.field("label", &Recorder::label)
        .field("value", &Recorder::value)
        .field("speed", &Recorder::speed)
        .field("other", &Recorder::other)
        .field("peer", &Recorder::peer)
        .field("numbers", &Recorder::numbers)
        .field("onPing", &Recorder::onPing)
        .op("Ping", &Recorder::Ping)
        .op("Add", &Recorder::Add);
}

SB_REGISTER(Quiet, Behaviour) {}
SB_REGISTER(Costly, Behaviour) { t.sceneBudget(3, "each one is a lot of work"); }
