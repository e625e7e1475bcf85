// One running copy per data folder, whatever runtime folder each copy found.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "app/DataFolderLock.h"
#include "tests/support/TempDir.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The first copy makes the folder (private, whatever the umask) and holds it; a second one
// learns which process runs, until the first goes.
TEST(DataFolderLock, OneCopyHoldsTheFolderForItsLife) {
    test::TempDir home;
    const fs::path folder = home / "data" / "Tovra";
    const mode_t previousMask = ::umask(022);
    {
        DataFolderLock first(folder);
        ASSERT_EQ(first.claim(), DataFolderLock::Claim::held) << first.errorString();
        EXPECT_EQ(modeOf(folder), 0700u);
        EXPECT_EQ(modeOf(first.lockPath()), 0600u);

        DataFolderLock second(folder);
        EXPECT_EQ(second.claim(), DataFolderLock::Claim::heldElsewhere);
        EXPECT_EQ(second.holder(), ::getpid());
    }
    ::umask(previousMask);
    DataFolderLock next(folder);
    EXPECT_EQ(next.claim(), DataFolderLock::Claim::held) << "the lock went with its holder";
}

TEST(DataFolderLock, AFolderThatCannotBeMadeIsAFailureThatSaysWhy) {
    test::TempDir home;
    std::ofstream(home / "Tovra") << "a file where the folder goes";
    DataFolderLock lock(home / "Tovra");
    EXPECT_EQ(lock.claim(), DataFolderLock::Claim::failed);
    EXPECT_NE(lock.errorString().find("Tovra"), std::string::npos) << lock.errorString();
    EXPECT_EQ(lock.holder(), 0);
}

}  // namespace
}  // namespace tovra
