#pragma once
#include <filesystem>
#include <functional>
#include <string>

namespace tovra {

// "--selftest": proves on a throw-away vault in the temporary folder that the key layer and
// the encrypted vault work in this build, without touching the user's vault or keys.
struct SelfTestOutcome {
    int status = 1;    // 0 success, 1 failure
    std::string line;  // the one line for standard error, without its line feed
};

// The whole test: keys and vault under "<temporary folder>/tovra-selftest-<uuid>", one clip
// stored and counted, keys wiped and the folder removed. `temporaryDirectory` may throw (an
// unusable TMPDIR); that fails the test like a failed key creation.
SelfTestOutcome performSelfTest(const std::function<std::filesystem::path()>& temporaryDirectory);

// Writes the line and a line feed to the descriptor in one write.
void emitLine(int fd, const std::string& line);

// Runs `work` with the signals that end a program (SIGTERM, SIGINT, SIGHUP, SIGQUIT) held,
// in every thread it starts too, then lets one that came meanwhile end the process as it would
// have: what `work` makes and removes is gone before the process ends. Answers `work`'s answer.
int holdingEndingSignals(const std::function<int()>& work);

// The program in self-test mode: a core application (no display needed), the test, its line
// on standard error; answers the exit status. A SIGTERM or Ctrl+C during the test ends the
// program only once the throw-away vault and its keys are removed.
int runSelfTest(int argc, char** argv);

}  // namespace tovra
