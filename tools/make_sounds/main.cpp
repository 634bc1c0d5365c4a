// sb_make_sounds OUT_DIR: writes every clip the game names into OUT_DIR as 16-bit
// mono WAV. The output depends on nothing but this program, so the files in
// data/audio can be checked against a fresh run.
#include "engine/core/Log.h"
#include "tools/make_sounds/SoundRecipes.h"

#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        sb::Log::error("usage: sb_make_sounds OUT_DIR");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        sb::Log::error("make_sounds: cannot create '" + dir.string() + "': " + ec.message());
        return 1;
    }
    int failed = 0;
    for (const auto& recipe : sb::sounds::recipes()) {
        if (!sb::sounds::writeWav((dir / recipe.file).string(), recipe.make())) ++failed;
    }
    return failed == 0 ? 0 : 1;
}
