/*
 * Narrows JSON numbers, integers included, to the float fields of the readers.
 */
#include "engine/anim/AnimJson.h"

#include <cmath>

namespace sb {

bool readNumber(float& out, const nlohmann::json& j, LoadContext& c) {
    if (!j.is_number()) {
        c.error("expected a number");
        return false;
    }
    double v = j.get<double>();
    // Tested before the cast: 1e39 is finite as a double but too large for a float.
    if (!std::isfinite(v) || std::fabs(v) > 3.4e38) {
        c.error("number out of range");
        return false;
    }
    out = float(v);
    return true;
}

} // namespace sb
