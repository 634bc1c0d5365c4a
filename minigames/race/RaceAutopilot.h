// A player for QA runs, screenshots and tests: it holds the finger down and
// drags it so that the swimmer keeps clear of the obstacles ahead, heads for a
// free duck to land on when thrown off, and for the next bonus platform past the
// line. A skilled player finds its own gaps, out of the rivals' way, and leads
// at the line; a careful one tags along behind the rival ahead, through the gaps
// that rival takes, and finishes behind the fastest. Not a behaviour: it drives
// the input as a finger would, before each frame.
#pragma once

#include "engine/core/Engine.h"

namespace sb {

class Pavu_Player;

class RaceAutopilot {
public:
    enum class Style { Skilled, Careful };

    explicit RaceAutopilot(Engine& engine, Style style = Style::Skilled) : engine_(engine), style_(style) {}

    // The finger goes down at screen x (at 40% of the screen height).
    void fingerDown(float x = 540);
    void fingerUp();
    // Moves the held finger so that the swimmer heads for world x.
    void steerTo(float worldX);
    // One careful frame's finger move; call before the frame runs.
    void drive();

    // A duck lying on the course: not ridden, not a template.
    static bool isFreeDuck(const SceneObject& duck);

private:
    Pavu_Player* player() const;

    Engine& engine_;
    Style style_;
    Vec2 finger_;
    float pressX_ = 0;      // screen x of the finger at the press
    float objXAtPress_ = 0; // swimmer's world x at the press
};

} // namespace sb
