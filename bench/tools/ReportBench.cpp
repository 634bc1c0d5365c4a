// The analytics report at a studio's scale: a million queue lines of 12,000
// players over 100 levels, read into the table of events, and the funnel query
// over them; the same from a folder of queue files, as the command reads them.
// Each counts as one iteration; the lines (and files) are made before timing.
#include "app/Report.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kPlayers = 12000;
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

// The players' names, in the order the report reads them: it takes the queues of
// a folder in the order of their names.
const std::vector<std::string>& playerNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        char name[32];
        for (int p = 0; p < kPlayers; ++p) {
            std::snprintf(name, sizeof name, "player-%05d", p);
            out.emplace_back(name);
        }
        return out;
    }();
    return names;
}

void BM_ReportOfAMillionEvents(benchmark::State& state) {
    const Queue& q = millionLines();
    const std::vector<std::string>& names = playerNames();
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
    const std::vector<std::string>& names = playerNames();
    for (auto _ : state) {
        sb::EventTable table;
        for (const auto& [player, line] : q.lines) table.addLine(names[size_t(player)], line);
        benchmark::DoNotOptimize(table.events());
    }
}
BENCHMARK(BM_ReadAMillionEvents)->Unit(benchmark::kSecond)->Iterations(1);

// The command's own way in: a folder of one queue file per player, read from
// disk in bounded pieces, then the funnel.
void BM_ReportOfAFolderOfAMillionEvents(benchmark::State& state) {
    const Queue& q = millionLines();
    const std::vector<std::string>& names = playerNames();
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path() / ("snackbox_report_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    {
        std::ofstream out;
        int current = -1;
        for (const auto& [player, line] : q.lines) {
            if (player != current) {
                out.close();
                out.open(folder / (names[size_t(player)] + ".jsonl"), std::ios::binary);
                current = player;
            }
            out << line << '\n';
        }
    }
    size_t levels = 0;
    int players = 0;
    for (auto _ : state) {
        sb::EventTable table;
        std::vector<std::string> errors;
        players = table.addFolder(folder.string(), errors);
        levels = table.levels().size();
        benchmark::DoNotOptimize(levels);
    }
    fs::remove_all(folder, ec);
    state.counters["players"] = double(players);
    state.counters["levels"] = double(levels);
}
BENCHMARK(BM_ReportOfAFolderOfAMillionEvents)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
