#include <gtest/gtest.h>

#include "tests/crypto/RunCommand.h"

namespace tovra {
namespace {

// The library's clean-up at exit frees the state of every thread that used it, also of a
// network thread still ending then, which frees it again: set up as the program sets it up,
// the library leaves the ending process alone.
TEST(CryptoLibraryTuning, TheLibraryDoesNotCleanUpAtExit) {
    struct Case {
        const char* setUp;
        bool cleanedUp;
    };
    for (const Case& c : {Case{"tuned", false}, Case{"untouched", true}}) {
        const test::CommandResult result = test::runCommand({TOVRA_CRYPTO_EXIT_PROBE, c.setUp});
        EXPECT_EQ(result.exitCode, 0) << c.setUp;
        EXPECT_EQ(result.output == "cleaned up\n", c.cleanedUp) << c.setUp << ": " << result.output;
    }
}

}  // namespace
}  // namespace tovra
