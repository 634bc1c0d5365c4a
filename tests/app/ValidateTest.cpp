// The validator command on a small data folder.
#include "app/Tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The scene has the tag but leaves "isMain" unset, so the run must print the warning and still
// return 0 and call the data valid.
TEST(Validate, AnOldMainCameraTagIsAWarningThatRefusesNothing) {
    // Unique per run: test programs of several checkouts may share the temporary folder.
    const fs::path dir = fs::temp_directory_path() / ("sb-validate-old-camera-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    // Each temporary stream closes at the end of its statement, so the files are complete before
    // the validator reads them.
    std::ofstream(dir / "build.json") << R"({"scenes": ["scenes/Loader.json", "scenes/Old.json"]})";
    std::ofstream(dir / "scenes/Loader.json") << R"({"name": "Loader", "objects": []})";
    std::ofstream(dir / "scenes/Old.json")
        << R"({"name": "Old", "objects": [{"id": 1, "tag": "MainCamera", "components": [{"type": "ViewCamera"}]}]})";
    std::ostringstream out;
    EXPECT_EQ(sb::runValidate(dir.string(), out), 0);
    EXPECT_NE(out.str().find("warning: scenes/Old.json: an object is tagged \"MainCamera\" but no ViewCamera has "
                             "\"isMain\" set"),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("are valid"), std::string::npos) << out.str();
    // The checks above are EXPECTs, which carry on after a failure, so the folder is removed in
    // that case too.
    fs::remove_all(dir);
}

} // namespace
