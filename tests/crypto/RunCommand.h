#pragma once
// Runs a program (argv, no shell) and captures its standard output, for tests that check
// our crypto against the openssl command line.
#include <optional>
#include <string>
#include <vector>

#include "core/Types.h"

namespace tovra::test {

struct CommandResult {
    int exitCode = -1;
    std::string output;
};

CommandResult runCommand(const std::vector<std::string>& argv);

std::string toHex(const Bytes& bytes);
// Accepts upper or lower case and ignores ':' and white space, as openssl prints them.
Bytes fromHex(const std::string& hex);

}  // namespace tovra::test
