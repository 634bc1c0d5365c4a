/*
 * Builds a label by replacing the first "{}" only; later ones stay as plain text.
 */
#include "behaviours/LevelText.h"

namespace sb {

std::string formatCount(const std::string& format, int value) {
    std::string n = std::to_string(value);
    size_t at = format.find("{}");
    if (at == std::string::npos) return format + n;
    return format.substr(0, at) + n + format.substr(at + 2);
}

} // namespace sb
