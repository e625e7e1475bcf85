/*
 * Checks that Permissions passes each question and request to the service behind that permission,
 * and that the fake screenshot tool obeys its script. Accessibility goes to the synthetic keyboard
 * and screen recording to the screenshot tool, with the fakes' counters showing who was asked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "paste/Permissions.h"
#include "platform/fake/FakeScreenshotTool.h"
#include "platform/fake/FakeSyntheticKeyboard.h"
#include "tests/support/TempDir.h"

namespace tovra {
namespace {

TEST(PermissionsTest, EachPermissionAsksItsOwnService) {
    FakeSyntheticKeyboard keyboard;
    FakeScreenshotTool screenshots;
    Permissions permissions(keyboard, screenshots);

    // The two services always give opposite answers here, so a mix-up between them would fail in
    // both rounds.
    keyboard.setTrusted(false);
    screenshots.setAvailable(true);
    EXPECT_FALSE(permissions.isGranted(Permission::accessibility));
    EXPECT_TRUE(permissions.isGranted(Permission::screenRecording));
    keyboard.setTrusted(true);
    screenshots.setAvailable(false);
    EXPECT_TRUE(permissions.isGranted(Permission::accessibility));
    EXPECT_FALSE(permissions.isGranted(Permission::screenRecording));

    // One request against two openings: the unequal counts, with zeros on the other service, show
    // where each call went.
    permissions.request(Permission::accessibility);
    permissions.openSettings(Permission::screenRecording);
    permissions.openSettings(Permission::screenRecording);
    EXPECT_EQ(keyboard.trustRequests(), 1);
    EXPECT_EQ(keyboard.settingsOpened(), 0);
    EXPECT_EQ(screenshots.accessRequests(), 0);
    EXPECT_EQ(screenshots.settingsOpened(), 2);
}

TEST(PermissionsTest, GrantIsReadAtEveryCall) {
    FakeSyntheticKeyboard keyboard;
    FakeScreenshotTool screenshots;
    Permissions permissions(keyboard, screenshots);
    // The request itself turns the trust on, so the same Permissions object has to answer
    // differently before and after; a remembered answer would fail.
    keyboard.setGrantOnRequest(true);
    EXPECT_FALSE(permissions.isGranted(Permission::accessibility));
    permissions.request(Permission::accessibility);
    EXPECT_TRUE(permissions.isGranted(Permission::accessibility));
}

TEST(FakeScreenshotToolTest, FollowsItsScript) {
    test::TempDir dir;
    FakeScreenshotTool tool;
    using Outcome = ScreenshotToolRun::Outcome;
    tool.setScript({.launchFails = false, .exitStatus = 0, .picture = Bytes{1, 2, 3}});
    EXPECT_EQ(tool.capture(dir / "a.png").outcome, Outcome::finished);
    std::ifstream in(dir / "a.png", std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), (Bytes{1, 2, 3}));

    tool.setScript({.launchFails = false, .exitStatus = 1, .picture = std::nullopt});
    EXPECT_EQ(tool.capture(dir / "b.png").outcome, Outcome::cancelled);
    EXPECT_FALSE(std::filesystem::exists(dir / "b.png"));
    // A failed launch outweighs the exit status of 0 and the scripted picture, so no file appears.
    tool.setScript({.launchFails = true, .exitStatus = 0, .picture = Bytes{9}});
    EXPECT_EQ(tool.capture(dir / "c.png").outcome, Outcome::failed);
    EXPECT_FALSE(std::filesystem::exists(dir / "c.png"));
    // Exit status 1 without a problem text meant cancelled above; with a text it means failed, and
    // the text is handed on in the result.
    tool.setScript({.launchFails = false, .exitStatus = 1, .picture = std::nullopt, .problem = "failed to grab keyboard"});
    EXPECT_EQ(tool.capture(dir / "d.png"), (ScreenshotToolRun{Outcome::failed, "failed to grab keyboard"}));
    EXPECT_EQ(tool.captures().size(), 4u);
}

}  // namespace
}  // namespace tovra
