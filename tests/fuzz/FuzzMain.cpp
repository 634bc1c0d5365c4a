// One libFuzzer program per harness: SB_FUZZ_HARNESS names the function it drives.
#include "tests/fuzz/Harnesses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return SB_FUZZ_HARNESS(data, size); }
