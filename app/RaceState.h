// The duck race as a run's result sees it: whether it has started, the player's
// place, whether the player crossed the line, and every racer's position (rivals
// first, as the race ranks them). The browser's smoke test reads it while the
// race runs, and both programs trace it at the end of a run ("run_ended"), so
// that a scripted race on the desktop and in the browser can be compared.
#pragma once

#include <nlohmann/json.hpp>

namespace sb {

class Engine;

// {"scene": name, "frame": n} and, when the active scene has a race, "started",
// "place", "crossed" and "racers": [{"name", "x", "y", "z"}, ...].
nlohmann::json raceState(const Engine& engine);

} // namespace sb
