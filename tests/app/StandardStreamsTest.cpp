#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "app/StandardStreams.h"

namespace tovra {
namespace {

// A starter that left standard error closed (`2>&-`, some launchers): each closed stream is
// /dev/null before the X connection is opened, which would otherwise take its descriptor and
// get every message written to standard error in its protocol stream.
TEST(StandardStreams, EachClosedStreamIsOpenedOnDevNullBeforeAnythingElseTakesIt) {
    const std::vector<std::vector<int>> cases{{0}, {1}, {2}, {0, 1, 2}};
    for (const std::vector<int>& closed : cases) {
        SCOPED_TRACE(closed.size() == 3 ? "all three" : std::to_string(closed.front()));
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            for (int fd : closed) ::close(fd);
            openMissingStandardStreams();
            struct stat null {};
            bool ok = ::stat("/dev/null", &null) == 0;
            for (int fd : closed) {
                struct stat seen {};
                ok = ok && ::fstat(fd, &seen) == 0 && S_ISCHR(seen.st_mode) && seen.st_rdev == null.st_rdev;
            }
            const int next = ::open("/dev/null", O_RDONLY);  // what the X connection would get
            ::_exit(ok && next > 2 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

}  // namespace
}  // namespace tovra
