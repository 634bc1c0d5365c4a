#include "bench/common/HeapCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long long> gAllocations{0};
// Kept out of line: inlined next to a `new`, GCC mistakes the free for a mismatched release.
[[gnu::noinline]] void releaseBlock(void* p) noexcept { std::free(p); }
} // namespace

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { releaseBlock(p); }
void operator delete(void* p, std::size_t) noexcept { releaseBlock(p); }

namespace sbbench {
long long heapAllocations() { return gAllocations.load(std::memory_order_relaxed); }
} // namespace sbbench
