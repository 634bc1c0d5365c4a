// Every fuzz harness over the kept inputs: the regressions (inputs that once
// crashed or hung a reader) and the seeds, plus the shipped data files they are
// seeded from. Run by the ordinary suite, under the sanitizers in their pass.
#include "tests/fuzz/Harnesses.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> inputsOf(const std::string& harness) {
    std::vector<fs::path> out;
    const fs::path here = fs::path(SB_SOURCE_DIR) / "tests/fuzz";
    for (const char* kind : {"regressions", "seeds"}) {
        fs::path dir = here / kind / harness;
        if (!fs::is_directory(dir)) continue;
        for (const auto& f : fs::directory_iterator(dir))
            if (f.is_regular_file()) out.push_back(f.path());
    }
    const fs::path data = fs::path(SB_SOURCE_DIR) / "data";
    auto shipped = [&](const char* sub, const char* ext) {
        for (const auto& f : fs::recursive_directory_iterator(data / sub))
            if (f.is_regular_file() && f.path().extension() == ext) out.push_back(f.path());
    };
    if (harness == "scene") shipped("scenes", ".json");
    if (harness == "ahap") shipped("haptics", ".ahap");
    if (harness == "asset") shipped("assets", ".json");
    return out;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct FuzzInputs : ::testing::TestWithParam<sbfuzz::Harness> {};

TEST_P(FuzzInputs, EveryKeptInputIsReadWithoutAFault) {
    const auto inputs = inputsOf(GetParam().name);
    EXPECT_FALSE(inputs.empty()) << "no inputs kept for " << GetParam().name;
    for (const fs::path& p : inputs) {
        const std::string bytes = slurp(p);
        EXPECT_NO_THROW(GetParam().run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) << p;
    }
}

INSTANTIATE_TEST_SUITE_P(Harnesses, FuzzInputs, ::testing::ValuesIn(sbfuzz::harnesses()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
