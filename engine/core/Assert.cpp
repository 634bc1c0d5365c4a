#include "engine/core/Assert.h"

#include "engine/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace sb {

void assertFailed(const char* condition, const char* message, const char* file, int line) {
    const std::string text = std::string("assertion failed at ") + file + ":" + std::to_string(line) + ": " + message +
                             " (" + condition + ")";
    if (!Log::echo()) std::fprintf(stderr, "[error] %s\n", text.c_str());
    Log::error(text);
    std::fflush(nullptr); // the trace and the log files keep the line
    std::abort();
}

} // namespace sb
