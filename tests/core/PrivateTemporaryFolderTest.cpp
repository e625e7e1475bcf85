#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "core/PrivateTemporaryFolder.h"
#include "tests/support/TempDir.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;

// A folder in use is private and kept by a sweep, whoever sweeps (another process of the user
// opens its own descriptor, as this test does); one whose owner is gone is swept, unless it
// holds something not its own.
TEST(PrivateTemporaryFolder, ASweepTakesOnlyWhatNoLivingOwnerHoldsAndOnlyItsOwnFiles) {
    test::TempDir dir;
    std::optional<PrivateTemporaryFolder> inUse(std::in_place, dir.path(), "tovra-shot-");
    const fs::path live = inUse->path();
    EXPECT_EQ(live.parent_path(), dir.path());
    EXPECT_EQ(fs::status(live).permissions() & fs::perms::all, fs::perms::owner_all);
    std::ofstream(live / "shot.png") << "the screen";

    const fs::path stale = dir / "tovra-shot-Ab3xYz";  // its owner stopped: no lock on it
    fs::create_directories(stale);
    std::ofstream(stale / "shot.png") << "the screen";
    const fs::path foreign = dir / "tovra-shot-Qq1wW2";
    fs::create_directories(foreign);
    std::ofstream(foreign / "notes.txt") << "someone else's";
    const fs::path otherName = dir / "tovra-shot-toolong1";
    fs::create_directories(otherName);

    PrivateTemporaryFolder::removeStale(dir.path(), "tovra-shot-", {"shot.png"});
    EXPECT_TRUE(fs::exists(live / "shot.png")) << "in use";
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(foreign / "notes.txt"));
    EXPECT_TRUE(fs::exists(otherName));

    inUse.reset();
    EXPECT_FALSE(fs::exists(live));
}

TEST(PrivateTemporaryFolder, AFolderThatCannotBeMadeThrows) {
    test::TempDir dir;
    std::ofstream(dir / "plain") << "not a folder";
    EXPECT_THROW(PrivateTemporaryFolder(dir / "plain", "tovra-shot-"), fs::filesystem_error);
}

}  // namespace
}  // namespace tovra
