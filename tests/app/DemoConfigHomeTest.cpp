#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/DemoConfigHome.h"
#include "controller/Settings.h"
#include "tests/support/TempDir.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A demo's settings start as the user's and stay its own: what the demo writes (a shortcut, the
// login item) never reaches the real file. Each demo gets a folder of its own, private to the
// user (the copy too); a real file that is missing or a pipe leaves the demo on defaults, at once.
TEST(DemoConfigHome, StartsFromACopyOfTheRealSettingsAndWritesOnlyItsOwn) {
    test::TempDir dir;
    const fs::path real = dir / "config" / "Tovra" / "Tovra.conf";
    fs::create_directories(real.parent_path());
    std::ofstream(real) << "[General]\ndidOnboard=true\n";
    const QString realPath = QString::fromStdString(real.string());

    const fs::path home = makeDemoConfigHome(dir.path(), realPath);
    ASSERT_TRUE(fs::is_directory(home));
    struct stat info {};
    ASSERT_EQ(::stat(home.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((home / "Tovra" / "Tovra.conf").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "private, whatever the real file's mode";
    {
        Settings demo(QString::fromStdString((home / "Tovra" / "Tovra.conf").string()));
        EXPECT_TRUE(demo.didOnboard());
        EXPECT_TRUE(demo.setClearHistoryOnQuit(true));
    }
    EXPECT_EQ(contents(real), "[General]\ndidOnboard=true\n");
    EXPECT_NE(makeDemoConfigHome(dir.path(), realPath), home) << "one folder per demo";

    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"no real file", [&] { fs::remove(real); }},
        {"a pipe in its place", [&] { ASSERT_EQ(::mkfifo(real.c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        const fs::path bare = makeDemoConfigHome(dir.path(), realPath);
        EXPECT_TRUE(fs::is_directory(bare / "Tovra"));
        EXPECT_FALSE(fs::exists(bare / "Tovra" / "Tovra.conf"));
    }
}

}  // namespace
}  // namespace tovra
