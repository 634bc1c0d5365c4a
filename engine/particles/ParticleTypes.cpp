/*
 * Reads a float range and a burst from JSON, each in a short or a longer form. Both readers fill a
 * local value and assign it only once the checks have passed, so a rejected entry leaves the
 * caller's value as it was.
 */
#include "engine/particles/ParticleTypes.h"

#include "engine/anim/AnimJson.h"

namespace sb {

void FieldCodec<FloatRange>::read(FloatRange& v, const nlohmann::json& j, LoadContext& c) {
    if (j.is_number()) {
        float f = 0;
        if (readNumber(f, j, c)) v = FloatRange(f);
        return;
    }
    if (!j.is_array() || j.size() != 2) {
        c.error("expected a number or [min, max]");
        return;
    }
    FloatRange r;
    if (!readNumber(r.min, j[0], c) || !readNumber(r.max, j[1], c)) return;
    // Equal ends pass: [2, 2] means the same as a plain 2.
    if (r.max < r.min) {
        c.error("the range's min is above its max");
        return;
    }
    v = r;
}

void FieldCodec<ParticleBurst>::read(ParticleBurst& v, const nlohmann::json& j, LoadContext& c) {
    ParticleBurst b;
    bool hasTime = false, hasCount = false;
    if (j.is_array() && j.size() == 2) {
        hasTime = readNumber(b.time, j[0], c);
        hasCount = true;
        readInt(b.count, j[1], c);
    } else if (j.is_object()) {
        readMembers(j, c, "a burst", [&](std::string_view key, const nlohmann::json& m) {
            if (key == "time") {
                hasTime = readNumber(b.time, m, c);
            } else if (key == "count") {
                hasCount = true;
                readInt(b.count, m, c);
            } else {
                return false;
            }
            return true;
        });
    }
    // JSON that is neither a pair nor an object, such as a lone number, also ends here, since
    // neither branch has set a flag.
    if (!hasTime || !hasCount) {
        c.error("a burst is {\"time\": seconds, \"count\": n} or [seconds, n]");
        return;
    }
    // Zero is valid for both: the start of the cycle, and a burst that emits nothing.
    if (b.time < 0 || b.count < 0) {
        c.error("a burst's time and count cannot be negative");
        return;
    }
    v = b;
}

} // namespace sb
