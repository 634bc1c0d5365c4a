// Engine time. Frame time = real time since the last frame (at most 1/3 s) × time
// scale; headless runs use a fixed real frame time of 1/60 s.
#pragma once

namespace sb {

struct Time {
    float deltaTime = 0;          // game time of this frame (or of the physics step inside one)
    float unscaledDeltaTime = 0;  // real time of this frame, ignoring the time scale
    float timeScale = 1;          // 0 pauses game time
    float fixedDeltaTime = 0.02f; // physics step length, itself scaled by nothing
    double time = 0;              // game time since start
    double unscaledTime = 0;      // real time since start
    long long frameCount = 0;
    int targetFrameRate = -1;   // the window's loop is capped to this; -1 means uncapped
    bool inPhysicsStep = false; // deltaTime is the physics step while true
};

} // namespace sb
