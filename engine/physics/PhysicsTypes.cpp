/*
 * Reads freeze flags from JSON, given either as a whole-number mask or as a list of flag names.
 * Each form assigns the target once, at its end, and a bad value reports an error and returns
 * before that, so the target keeps what it held.
 */
#include "engine/physics/PhysicsTypes.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace sb {

void FieldCodec<BodyConstraints>::read(BodyConstraints& v, const nlohmann::json& j, LoadContext& c) {
    static const std::pair<const char*, uint32_t> names[] = {
        {"FreezePositionX", BodyConstraints::FreezePositionX},
        {"FreezePositionY", BodyConstraints::FreezePositionY},
        {"FreezePositionZ", BodyConstraints::FreezePositionZ},
        {"FreezeRotationX", BodyConstraints::FreezeRotationX},
        {"FreezeRotationY", BodyConstraints::FreezeRotationY},
        {"FreezeRotationZ", BodyConstraints::FreezeRotationZ},
        {"FreezePosition", BodyConstraints::FreezePosition},
        {"FreezeRotation", BodyConstraints::FreezeRotation},
        {"FreezeAll", BodyConstraints::FreezeAll},
    };
    if (j.is_number_integer()) {
        int bits = j.get<int>();
        if (bits < 0 || bits > int(BodyConstraints::FreezeAll)) {
            c.error("constraint bits must be within 0.." + std::to_string(int(BodyConstraints::FreezeAll)));
            return;
        }
        v = BodyConstraints(uint32_t(bits));
        return;
    }
    if (!j.is_array()) {
        c.error("expected a list of constraint names or a bit mask");
        return;
    }
    // Gathered apart from v, so an unknown name halfway through the list leaves v untouched. An
    // empty list gives 0.
    uint32_t bits = 0;
    for (size_t i = 0; i < j.size(); ++i) {
        LoadContext::PathScope scope(c, std::to_string(i));
        // An element that is not a string takes the same "not found" result as an unknown name, so
        // one check covers both.
        const auto* match = j[i].is_string() ? std::find_if(std::begin(names), std::end(names),
                                                            [&](auto& n) { return j[i].get<std::string>() == n.first; })
                                             : std::end(names);
        if (match == std::end(names)) {
            c.error("unknown constraint " + j[i].dump());
            return;
        }
        // Repeated or overlapping names do no harm, since setting a bit twice changes nothing.
        bits |= match->second;
    }
    v = BodyConstraints(bits);
}

} // namespace sb
