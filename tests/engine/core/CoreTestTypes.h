// Small behaviours used by the core tests to record what the engine did.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/EventList.h"

#include <string>
#include <vector>

namespace sbtest {

// A shared journal of "Name:call" lines.
std::vector<std::string>& journal();

class Recorder : public sb::Behaviour {
public:
    std::string label = "r";
    int value = 0;
    float speed = 1;
    sb::Ref<sb::SceneObject> other;
    sb::Ref<Recorder> peer;
    std::vector<int> numbers;
    sb::EventList onPing;

    void onCreate() override { journal().push_back(label + ":create"); }
    void onEnable() override { journal().push_back(label + ":enable"); }
    void onDisable() override { journal().push_back(label + ":disable"); }
    void onStart() override { journal().push_back(label + ":start"); }
    void onUpdate() override { journal().push_back(label + ":update"); }
    void onLateUpdate() override { journal().push_back(label + ":late"); }
    void onPhysicsStep() override { journal().push_back(label + ":physics"); }
    void onDestroy() override { journal().push_back(label + ":destroy"); }

    void Ping() { journal().push_back(label + ":Ping"); }
    void Add(int n) { value += n; }
};

// Overrides nothing: the engine must not call it per frame.
class Quiet : public sb::Behaviour {};

// Costly in numbers: the validator reports a scene with more than three.
class Costly : public sb::Behaviour {};

} // namespace sbtest
