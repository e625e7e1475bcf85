#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/linux/LinuxScreenshotTool.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace tovra {
namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class LinuxScreenshotToolTest : public ::testing::Test {
protected:
    // A stand-in tool that logs its arguments one per line and exits with `status`, writing
    // a picture to its last argument when it succeeds.
    void installTool(const std::string& name, int status) {
        const auto path = bin / name;
        std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$TOVRA_TOOL_LOG\"\n"
                            << "for last; do :; done\n"
                            << (status == 0 ? "printf PNG > \"$last\"\n" : "")
                            << "exit " << status << "\n";
        ::chmod(path.c_str(), 0755);
    }

    test::TempDir dir;
    std::filesystem::path bin = dir / "bin";
    std::filesystem::path log = dir / "log";
    test::ScopedEnv path{"PATH", (dir / "bin").string() + ":relative/bin"};
    test::ScopedEnv toolLog{"TOVRA_TOOL_LOG", (dir / "log").string()};
    LinuxScreenshotTool tool;

    void SetUp() override { std::filesystem::create_directories(bin); }
};

TEST_F(LinuxScreenshotToolTest, NoToolMeansUnavailable) {
    EXPECT_FALSE(tool.isAvailable());
    EXPECT_FALSE(tool.capture(dir / "shot.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));
}

TEST_F(LinuxScreenshotToolTest, FirstToolInOrderRunsWithItsArguments) {
    struct Case {
        std::vector<std::string> installed;
        std::string expectedArgs;  // one per line, the path last
    };
    const std::vector<Case> cases{
        {{"scrot", "maim"}, "-s\n"},
        {{"scrot", "spectacle"}, "-b\n-n\n-r\n-o\n"},
        {{"maim", "gnome-screenshot"}, "-a\n-f\n"},
        {{"scrot"}, "-s\n"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(bin);
        std::filesystem::create_directories(bin);
        for (const auto& name : c.installed) installTool(name, 0);
        // A path a shell would expand: it must reach the tool as one literal argument.
        const auto shot = dir / "shot $(touch pwned) 'x'.png";
        EXPECT_TRUE(tool.isAvailable());
        ASSERT_TRUE(tool.capture(shot));
        EXPECT_EQ(readFile(log), c.expectedArgs + shot.string() + "\n");
        EXPECT_EQ(readFile(shot), "PNG");
        EXPECT_FALSE(std::filesystem::exists("pwned"));
        EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
    }
}

TEST_F(LinuxScreenshotToolTest, CancelledSelectionIsFalse) {
    installTool("maim", 1);
    EXPECT_FALSE(tool.capture(dir / "shot.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));
}

TEST_F(LinuxScreenshotToolTest, RelativeOutputBecomesAbsolute) {
    installTool("maim", 0);
    const auto argv = LinuxScreenshotTool::commandFor("-rf.png");
    ASSERT_TRUE(argv);
    EXPECT_EQ(argv->front(), (bin / "maim").string());
    EXPECT_TRUE(std::filesystem::path(argv->back()).is_absolute());
}

TEST_F(LinuxScreenshotToolTest, ToolThatCannotStartIsFalse) {
    EXPECT_FALSE(LinuxScreenshotTool::runAndWait({(dir / "no-such-tool").string()}));
    EXPECT_FALSE(LinuxScreenshotTool::runAndWait({}));
}

}  // namespace
}  // namespace tovra
