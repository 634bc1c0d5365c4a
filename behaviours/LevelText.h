// The one number format of the level glue's labels: "{}" in `format` becomes the
// number ("Bombs: {}" shows "Bombs: 3"); a format without "{}" shows the number after it.
#pragma once

#include <string>

namespace sb {

std::string formatCount(const std::string& format, int value);

} // namespace sb
