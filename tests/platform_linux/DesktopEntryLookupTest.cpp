#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/linux/DesktopEntryLookup.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace tovra {
namespace {

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

class DesktopEntryLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(home / "applications/org.example.Editor.desktop",
                  "[Desktop Entry]\nName[de]=Bearbeiter\nName=Example Editor\nExec=editor\n");
        writeFile(system / "applications/gimp.desktop", "[Desktop Entry]\nName=GNU Image Manipulation Program\n");
        writeFile(system / "applications/org.gnome.Terminal.desktop",
                  "# comment\n[Desktop Entry]\nName = Terminal\nStartupWMClass=Gnome-terminal\n"
                  "[Desktop Action new-window]\nName=New Window\n");
        writeFile(system / "applications/actions-only.desktop",
                  "[Desktop Action x]\nName=Wrong\nStartupWMClass=Other\n[Desktop Entry]\nName=Right\n");
        writeFile(system / "secret.desktop", "[Desktop Entry]\nName=Outside\n");
    }

    test::TempDir dir;
    std::filesystem::path home = dir / "home";
    std::filesystem::path system = dir / "system";
    test::ScopedEnv dataHome{"XDG_DATA_HOME", home.string()};
    test::ScopedEnv dataDirs{"XDG_DATA_DIRS", system.string() + "::" + (dir / "missing").string()};
    DesktopEntryLookup lookup;
};

TEST_F(DesktopEntryLookupTest, FindsTheEntryByIdentifierThenByWindowClass) {
    struct Case {
        std::string id;
        std::string wmClass;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases{
        {"org.example.Editor", "Editor", "Example Editor"},  // unlocalised Name
        {"GIMP", "Gimp", "GNU Image Manipulation Program"},  // lower-cased file name
        {"Gnome-terminal", "Gnome-terminal", "Terminal"},    // StartupWMClass, any case, not the action's Name
        {"", "gnome-TERMINAL", "Terminal"},
        {"actions-only", "", "Right"},
        {"../secret", "", std::nullopt},  // never leaves the folder
        {"nothing", "Nothing", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(lookup.displayName(c.id, c.wmClass), c.expected) << c.id << "/" << c.wmClass;
}

TEST_F(DesktopEntryLookupTest, FoldersFollowTheEnvironment) {
    EXPECT_EQ(DesktopEntryLookup::applicationDirectories(),
              (std::vector<std::filesystem::path>{home / "applications", system / "applications",
                                                  dir / "missing/applications"}));
    test::ScopedEnv noHome("XDG_DATA_HOME", std::nullopt);
    test::ScopedEnv noDirs("XDG_DATA_DIRS", std::nullopt);
    test::ScopedEnv userHome("HOME", "/home/someone");
    EXPECT_EQ(DesktopEntryLookup::applicationDirectories(),
              (std::vector<std::filesystem::path>{"/home/someone/.local/share/applications",
                                                  "/usr/local/share/applications", "/usr/share/applications"}));
}

}  // namespace
}  // namespace tovra
