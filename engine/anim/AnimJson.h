// Shared by the scene-data readers of animation and particle types: they walk a
// JSON object's members and report the ones nobody asked for, so a misspelt key in
// a clip or an emitter is a load error rather than a silent default.
#pragma once

#include "engine/core/Reflection.h"

#include <string>
#include <string_view>

namespace sb {

// Calls `take(key, value)` for each member of the object `j`; a member for which it
// returns false is reported as unknown. Returns false (after reporting) when `j`
// is not an object. `what` names the thing in the message ("a clip").
template <class F>
bool readMembers(const nlohmann::json& j, LoadContext& c, std::string_view what, F&& take) {
    if (!j.is_object()) {
        c.error("expected " + std::string(what) + " as a JSON object");
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        LoadContext::PathScope scope(c, it.key());
        if (!take(std::string_view(it.key()), it.value())) c.error("unknown key in " + std::string(what));
    }
    return true;
}

// Reads a finite number into `out`; reports and returns false otherwise, leaving `out` as it was.
bool readNumber(float& out, const nlohmann::json& j, LoadContext& c);

} // namespace sb
