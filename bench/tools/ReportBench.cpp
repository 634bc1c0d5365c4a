// The analytics report at a studio's scale: a million queue lines of 10,000
// players over 100 levels, read into the table of events, and the funnel query
// over them. Each counts as one iteration; the lines are made before timing.
#include "app/Report.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kPlayers = 10000;
constexpr int kLevels = 100;

// Each player starts at level 1 and plays on until the million lines are spent;
// about one attempt in four fails and is retried, and a player leaves after a
// level now and then.
struct Queue {
    std::vector<std::pair<int, std::string>> lines; // player, line
};

const Queue& millionLines() {
    static Queue q = [] {
        Queue out;
        out.lines.reserve(1000000);
        std::mt19937 random(7);
        std::uniform_int_distribution<int> roll(0, 99);
        for (int p = 0; p < kPlayers && out.lines.size() < 1000000; ++p) {
            double t = 1.7e9 + p * 10.0;
            auto add = [&](const char* status, int level) {
                t += 20 + roll(random);
                out.lines.emplace_back(p, nlohmann::json{{"call", "progression"},
                                                         {"status", status},
                                                         {"name", std::to_string(level)},
                                                         {"time", t},
                                                         {"session", "s" + std::to_string(p)}}
                                              .dump());
            };
            for (int level = 1; level <= kLevels && out.lines.size() < 1000000; ++level) {
                add("start", level);
                while (roll(random) < 25 && out.lines.size() < 1000000) {
                    add("fail", level);
                    add("start", level);
                }
                add("complete", level);
                if (roll(random) < 3) break;
            }
        }
        return out;
    }();
    return q;
}

void BM_ReportOfAMillionEvents(benchmark::State& state) {
    const Queue& q = millionLines();
    std::vector<std::string> names;
    for (int p = 0; p < kPlayers; ++p) names.push_back("player-" + std::to_string(p));
    size_t levels = 0;
    for (auto _ : state) {
        sb::EventTable table;
        for (const auto& [player, line] : q.lines) table.addLine(names[size_t(player)], line);
        levels = table.levels().size();
        benchmark::DoNotOptimize(levels);
    }
    state.counters["events"] = double(q.lines.size());
    state.counters["levels"] = double(levels);
}
BENCHMARK(BM_ReportOfAMillionEvents)->Unit(benchmark::kSecond)->Iterations(1);

// The reading alone: parsing the lines and filling the table.
void BM_ReadAMillionEvents(benchmark::State& state) {
    const Queue& q = millionLines();
    std::vector<std::string> names;
    for (int p = 0; p < kPlayers; ++p) names.push_back("player-" + std::to_string(p));
    for (auto _ : state) {
        sb::EventTable table;
        for (const auto& [player, line] : q.lines) table.addLine(names[size_t(player)], line);
        benchmark::DoNotOptimize(table.events());
    }
}
BENCHMARK(BM_ReadAMillionEvents)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
