// Ordered listeners with zero or one argument. Listeners bound in scene data
// (object, behaviour, operation, argument) run first, then those added at run
// time, in the order added. Assigning a new list (as several behaviours do on
// creation) drops the scene-data bindings.
#pragma once

#include "engine/core/Reflection.h"

#include <functional>
#include <vector>

namespace sb {

class Behaviour;

struct EventBinding {
    Ref<Behaviour> target;
    const OpInfo* op = nullptr;
    Arg arg;              // the bound argument; unused when `dynamic`
    bool dynamic = false; // pass the event's own argument
};

void invokeBinding(const EventBinding& b, const Arg* dynamicArg);
Arg toArg(bool v);
Arg toArg(int v);
Arg toArg(float v);
Arg toArg(const std::string& v);
Arg toArg(Vec3 v);
Arg toArg(SceneObject* v);

template <class... A>
class Event {
    static_assert(sizeof...(A) <= 1, "events take zero or one argument");

public:
    using Listener = std::function<void(A...)>;

    void addListener(Listener fn) { listeners_.push_back(std::move(fn)); }
    // Removes the run-time listeners; scene-data bindings stay.
    void removeAllListeners() { listeners_.clear(); }
    int listenerCount() const { return int(bindings_.size() + listeners_.size()); }

    void invoke(A... a) const {
        // Listeners may add listeners while we run: walk by index over the current size.
        size_t nb = bindings_.size();
        for (size_t i = 0; i < nb && i < bindings_.size(); ++i) {
            if constexpr (sizeof...(A) == 1) {
                Arg arg = toArg(a...);
                invokeBinding(bindings_[i], &arg);
            } else {
                invokeBinding(bindings_[i], nullptr);
            }
        }
        size_t nl = listeners_.size();
        for (size_t i = 0; i < nl && i < listeners_.size(); ++i) {
            Listener copy = listeners_[i];
            copy(a...);
        }
    }

    std::vector<EventBinding>& bindings() { return bindings_; }
    const std::vector<EventBinding>& bindings() const { return bindings_; }

private:
    std::vector<EventBinding> bindings_;
    std::vector<Listener> listeners_;
};

using EventList = Event<>;

// Reads a list of {"target": id, "behaviour": "Type", "op": "Name", "arg": value}.
void readEventBindings(std::vector<EventBinding>& out, const nlohmann::json& j, LoadContext& c, bool hasDynamicArg);
void copyEventBindings(std::vector<EventBinding>& d, const std::vector<EventBinding>& s, const CopyContext& cc);

template <class... A>
struct FieldCodec<Event<A...>> {
    static constexpr const char* name = "event";
    static void read(Event<A...>& e, const nlohmann::json& j, LoadContext& c) {
        readEventBindings(e.bindings(), j, c, sizeof...(A) == 1);
    }
    static void copy(Event<A...>& d, const Event<A...>& s, const CopyContext& cc) {
        copyEventBindings(d.bindings(), s.bindings(), cc);
    }
};

} // namespace sb
