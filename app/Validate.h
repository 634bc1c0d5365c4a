// `snackbox validate`: the scene loader's checks, run without starting the game,
// over the build list or over one file a designer is working on.
#pragma once

#include <ostream>
#include <string>

namespace sb {

// Validates every scene of the build list as the game's loader does (lights
// boards included: an unsolvable one, or one lit at load, is a problem); prints
// one line per problem. Exit code 0 when clean.
int runValidate(const std::string& dataDir, std::ostream& out);

// Validates one scene, prefab or data asset file, in the build list or not, as
// the loader would read it; prefabs and assets it names come from `dataDir`
// ("" for the data folder the file lies in, else the default one). One line per
// problem, "file:line:column: /json/path (names): reason". 0 when clean, 1 when
// not or when the file cannot be read.
int runValidateFile(const std::string& file, const std::string& dataDir, std::ostream& out);

} // namespace sb
