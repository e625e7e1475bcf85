/*
 * Checks how a controller decides whether it is a demo, and what it does and leaves undone at
 * construction, unlock and lock. The decision is first tested as a pure function of its three
 * inputs; the fixture tests then set the harness's settings, arguments or environment value and
 * only afterwards build a controller, which takes them in at construction. Several tests look at
 * the file system as well as the controller, since a folder that must not appear counts as much as
 * a value that must. The last test follows a demo through unlock, lock and a second unlock.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/VideoLink.h"
#include "tests/controller/ControllerHarness.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;
using test::ControllerHarness;
using test::settle;

TEST(DemoMode, IsDecidedByExactSwitchesOnly) {
    // Each row after the first changes one input of that first, non-demo row, so a failure points
    // at a single switch. An absent environment value or bundle ID is std::nullopt, distinct from
    // the empty string, which has a row of its own.
    struct Case {
        QStringList arguments;
        std::optional<std::string> environment;
        std::optional<QString> bundleID;
        bool demo;
    } cases[] = {
        {{"tovra"}, std::nullopt, QString("app.tovra"), false},
        {{"tovra", "--demo"}, std::nullopt, QString("app.tovra"), true},
        {{"tovra", "--demo=1"}, std::nullopt, QString("app.tovra"), false},
        {{"tovra", "--DEMO"}, std::nullopt, QString("app.tovra"), false},
        {{"tovra"}, "1", QString("app.tovra"), true},
        {{"tovra"}, "true", QString("app.tovra"), false},
        {{"tovra"}, "01", QString("app.tovra"), false},
        {{"tovra"}, "", QString("app.tovra"), false},
        {{"tovra"}, std::nullopt, QString("app.tovra.preview"), true},
        {{"tovra"}, std::nullopt, QString("app.tovra.preview.extra"), false},
        {{"tovra"}, std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClipboardController::decideDemoMode(c.arguments, c.environment, c.bundleID), c.demo)
            << c.arguments.join(' ').toStdString() << " env=" << c.environment.value_or("<unset>")
            << " bundle=" << c.bundleID.value_or("<none>").toStdString();
    }
}

// GoogleTest builds a fresh fixture for each test, so settings, arguments and the environment
// value changed in one test do not carry over to the next.
class ClipboardControllerTest : public ::testing::Test, public ControllerHarness {};

TEST_F(ClipboardControllerTest, ConstructionTouchesNothingAndReadsTheExclusions) {
    settings.setExcludedBundleIDs({"org.keepassxc.KeePassXC", "com.bitwarden.desktop"});
    auto controller = make();
    EXPECT_EQ(controller->excludedBundleIDs(), (QStringList{"org.keepassxc.KeePassXC", "com.bitwarden.desktop"}));
    EXPECT_FALSE(controller->isUnlocked());
    EXPECT_FALSE(controller->isDemo());
    EXPECT_EQ(controller->vaultDirectory(), vaultDirectory());
    EXPECT_FALSE(fs::exists(vaultDirectory()));
    EXPECT_FALSE(fs::exists(dir / "keystore"));
    EXPECT_EQ(activeTimersButMemoryRelease(), 0u) << "capture does not start before unlock";

    // A number where a list belongs: a new controller must come up with no exclusions instead of
    // failing on it. The first controller has already read its list, so the check needs a second
    // one.
    settings.setValue("excludedBundleIDs", 42);
    EXPECT_TRUE(make()->excludedBundleIDs().isEmpty());
}

TEST_F(ClipboardControllerTest, PublishedFieldsNotifyOnlyRealChanges) {
    auto controller = make();
    QSignalSpy status(controller.get(), &ClipboardController::statusChanged);
    QSignalSpy unlocked(controller.get(), &ClipboardController::isUnlockedChanged);
    QSignalSpy clips(controller.get(), &ClipboardController::recentClipsChanged);
    QSignalSpy hook(controller.get(), &ClipboardController::onWillCaptureChanged);

    controller->setStatus("x");
    controller->setStatus("x");
    controller->lock();  // already locked: every value stays as it was
    // Unlike a status text, two callables cannot in general be compared, so the second assignment
    // counts as a change although both do nothing.
    controller->setOnWillCapture([] {});
    controller->setOnWillCapture([] {});

    EXPECT_EQ(status.count(), 1);
    EXPECT_EQ(unlocked.count(), 0);
    EXPECT_EQ(clips.count(), 0);
    EXPECT_EQ(hook.count(), 2) << "hooks notify on every assignment";
}

TEST_F(ClipboardControllerTest, EveryDemoLaunchGetsItsOwnThrowAwayFolder) {
    arguments << "--demo";
    auto first = make();
    auto second = make();
    ASSERT_TRUE(first->isDemo());
    EXPECT_NE(first->vaultDirectory(), second->vaultDirectory());
    const std::string name = first->vaultDirectory().filename().string();
    EXPECT_EQ(first->vaultDirectory().parent_path(), dir / "tmp");
    // This has to stop the test on failure: the prefix is 10 characters long, and substr(10) below
    // throws on a shorter name.
    ASSERT_TRUE(name.starts_with("TovraDemo-")) << name;
    const QString uuid = QString::fromStdString(name.substr(10));
    // Upper-casing leaves digits and hyphens alone, so equality means that no letter is lower
    // case. It says nothing of the form, which the next check covers: QUuid::fromString gives a
    // null id for text it cannot parse.
    EXPECT_EQ(uuid, uuid.toUpper());
    EXPECT_FALSE(QUuid::fromString(uuid).isNull());
    EXPECT_FALSE(fs::exists(first->vaultDirectory())) << "nothing is created at construction";
}

TEST_F(ClipboardControllerTest, DemoUnlockSeedsTheSamplesOnceAndLeavesTheRealVaultAlone) {
    demoEnvironmentValue.emplace("1");
    auto controller = make();
    ASSERT_TRUE(controller->isDemo());
    unlock(*controller);
    ASSERT_TRUE(controller->isUnlocked()) << controller->status().toStdString();
    EXPECT_FALSE(controller->isCapturing());
    EXPECT_EQ(activeTimersButMemoryRelease(), 0u) << "no capture, no sweep";

    const std::vector<Clip>& clips = controller->recentClips();
    std::vector<ClipKind> kinds;
    for (const Clip& clip : clips) kinds.push_back(clip.kind);
    EXPECT_EQ(kinds, (std::vector<ClipKind>{ClipKind::code, ClipKind::link, ClipKind::color, ClipKind::link,
                                            ClipKind::text, ClipKind::screenshot, ClipKind::email, ClipKind::text}));
    // The comparison of kinds above lets the test go on when it fails, so this one guards the
    // indexing up to clips[7] below.
    ASSERT_EQ(clips.size(), 8u);
    EXPECT_TRUE(clips[0].pinned);
    EXPECT_EQ(clips[0].preview.size(), 49u);
    EXPECT_EQ(clips[0].sourceBundleID, "com.apple.dt.Xcode");
    EXPECT_TRUE(VideoLink::thumbnailURL(clips[1].preview)) << clips[1].preview;
    EXPECT_EQ(clips[2].preview, "#D9F69D");
    EXPECT_TRUE(clips[3].preview.starts_with("https://") && clips[3].preview.ends_with("/privacy"));
    EXPECT_TRUE(clips[4].containedSecret);
    EXPECT_EQ(clips[4].preview.find("QW3RTZ8UV5XY2BND"), std::string::npos) << clips[4].preview;
    EXPECT_EQ(clips[5].sourceBundleID, "app.tovra");
    EXPECT_EQ(clips[5].sourceAppName, "Screenshot");
    EXPECT_GT(clips[5].byteSize, 1000) << "a rendered picture";
    // Exact equality holds only because the seeding and the test read the same harness clock and
    // it has not moved in between.
    EXPECT_EQ(clips[6].capturedAt, clock.now() - std::chrono::hours(24));
    EXPECT_EQ(clips[7].sourceBundleID, "com.apple.mail");

    EXPECT_EQ(controller->vaultDirectory().parent_path(), dir / "tmp");
    EXPECT_TRUE(fs::exists(controller->vaultDirectory() / "vault.sqlite"));
    EXPECT_FALSE(fs::exists(vaultDirectory())) << "the real vault folder is never touched";
    EXPECT_FALSE(fs::exists(dir / "keystore")) << "demo keys never reach the disk";

    // After a lock the same demo vault opens again and is not seeded twice.
    controller->lock();
    // With no keystore folder on disk, this unlock depends on the demo keys outliving the lock in
    // memory.
    unlock(*controller);
    EXPECT_EQ(controller->recentClips().size(), 8u);
}

}  // namespace
}  // namespace tovra
