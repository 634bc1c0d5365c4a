// The plainest per-frame loop there is, to measure the engine's dispatch against:
// 16-byte objects side by side, one virtual call each. The objects are made and
// their calls defined in a source of their own, so that the loop calling them
// sees only the base class and makes a real virtual call for each (in the same
// file the compiler proves the only override and inlines it, leaving no call).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace sbbench {

struct PlainTicker {
    virtual ~PlainTicker() = default;
    virtual void tick(float dt) = 0;
};

// `count` tickers, each adding dt * 90 to its angle, in one array; their pointers in order.
struct PlainTickers {
    std::shared_ptr<void> storage;
    std::vector<PlainTicker*> tickers;
};
PlainTickers makePlainTickers(size_t count);
// The sum of every ticker's angle (keeps the work observable).
float plainAngleSum(const PlainTickers& t);

} // namespace sbbench
