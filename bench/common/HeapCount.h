// Counts heap allocations made through operator new in a benchmark program, so
// that a steady-state frame can show it allocates nothing. Link HeapCount.cpp
// into the program (it replaces the global operator new and delete).
#pragma once

namespace sbbench {

// Allocations made so far by this program.
long long heapAllocations();

} // namespace sbbench
