/*
 * Builds the tickers in one block and sums their angles through a concrete type only this source
 * knows.
 */
#include "bench/core/PlainLoop.h"

namespace sbbench {
namespace {

struct PlainSpinner final : PlainTicker {
    float angle = 0;
    void tick(float dt) override { angle += dt * 90; }
};
static_assert(sizeof(PlainSpinner) == 16);

} // namespace

PlainTickers makePlainTickers(size_t count) {
    auto spinners = std::make_shared<std::vector<PlainSpinner>>(count);
    PlainTickers out;
    // The vector never grows after this, so the pointers hold while storage lives.
    for (PlainSpinner& s : *spinners) out.tickers.push_back(&s);
    out.storage = spinners;
    return out;
}

float plainAngleSum(const PlainTickers& t) {
    float sum = 0;
    // Unchecked cast: every ticker must come from makePlainTickers.
    for (PlainTicker* p : t.tickers) sum += static_cast<PlainSpinner*>(p)->angle;
    return sum;
}

} // namespace sbbench
