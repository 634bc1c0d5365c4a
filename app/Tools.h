// Developer commands of the snackbox program.
#pragma once

#include <ostream>
#include <string>

namespace sb {

// Validates every scene of the build list; prints one line per problem. Exit code 0 when clean.
int runValidate(const std::string& dataDir, std::ostream& out);

} // namespace sb
