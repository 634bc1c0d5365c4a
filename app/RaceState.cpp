/*
 * Builds a JSON snapshot of the active scene and its race, only reading from the engine.
 */
#include "app/RaceState.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "minigames/race/Pavu_Player.h"

namespace sb {

nlohmann::json raceState(const Engine& engine) {
    nlohmann::json j;
    const Scene* scene = engine.activeScene();
    j["scene"] = scene ? scene->name() : "";
    j["frame"] = engine.time().frameCount;
    const Pavu_Player* player = scene ? scene->findObjectOfType<Pavu_Player>() : nullptr;
    // Without a scene or a player the result holds just "scene" and "frame", so readers must allow
    // for the other keys being absent.
    if (!player) return j;
    j["started"] = player->hasStarted;
    j["place"] = player->curPosition;
    j["crossed"] = player->hasCrossedFinishLine;
    nlohmann::json racers = nlohmann::json::array();
    for (const auto& r : player->racers) {
        // Empty entries are skipped, so positions in this array can differ from indices in
        // player->racers.
        if (!r) continue;
        const Vec3 p = r->position();
        racers.push_back({{"name", r->object().name}, {"x", p.x}, {"y", p.y}, {"z", p.z}});
    }
    j["racers"] = std::move(racers);
    return j;
}

} // namespace sb
