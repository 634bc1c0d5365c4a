// Start-up of the program that draws nothing: `snackbox --version`, and a
// headless run of one frame of the loader. Each iteration starts the program and
// waits for it to end; "peak_rss_mb" is the child's largest resident size. Neither
// may map the software GL stack, which only drawing needs.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs the program with `args` and its output sent to /dev/null; false when it
// could not start or ended badly.
bool runOnce(const std::vector<std::string>& args, long& peakKb) {
    std::vector<char*> argv;
    std::string program = SB_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    peakKb = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void runProgram(benchmark::State& state, const std::vector<std::string>& args) {
    long peakKb = 0, maxPeakKb = 0;
    for (auto _ : state) {
        if (!runOnce(args, peakKb)) {
            state.SkipWithError("the program failed");
            return;
        }
        maxPeakKb = std::max(maxPeakKb, peakKb);
    }
    state.counters["peak_rss_mb"] = double(maxPeakKb) / 1024.0;
}

void BM_StartupVersion(benchmark::State& state) { runProgram(state, {"--version"}); }

void BM_StartupHeadlessFrame(benchmark::State& state) {
    const std::string save =
        (std::filesystem::temp_directory_path() / ("sb-startup-bench-" + std::to_string(getpid()))).string();
    runProgram(state, {"--headless", "--frames", "1", "--data", SB_SOURCE_DIR "/data", "--save", save});
    std::error_code ec;
    std::filesystem::remove_all(save, ec);
}

} // namespace

BENCHMARK(BM_StartupVersion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartupHeadlessFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
