#include <gtest/gtest.h>

#include "controller/Settings.h"
#include "tests/support/TempDir.h"

namespace tovra {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    test::TempDir dir;
    QString path() const { return QString::fromStdString((dir / "Tovra.conf").string()); }
};

TEST_F(SettingsTest, UnsetKeysReadAsZeroValues) {
    Settings settings(path());
    EXPECT_FALSE(settings.refuseToStoreSecrets());
    EXPECT_FALSE(settings.clearHistoryOnQuit());
    EXPECT_FALSE(settings.requireUnlockAuth());
    EXPECT_EQ(settings.retentionDays(), 0);
    EXPECT_EQ(settings.screenshotRetentionHours(), 0);
    EXPECT_FALSE(settings.hoverAccessLocation().has_value());
    EXPECT_FALSE(settings.excludedBundleIDs().has_value());
}

TEST_F(SettingsTest, ValuesSurviveARestartOfTheStore) {
    {
        Settings settings(path());
        settings.setRequireUnlockAuth(true);
        settings.setValue("retentionDays", 7);
        settings.setValue("screenshotRetentionHours", -3);
        settings.setExcludedBundleIDs({"org.keepassxc.KeePassXC"});
        settings.setValue("hoverAccessLocation", "top");
    }
    Settings reread(path());  // values now come back from the INI text
    EXPECT_TRUE(reread.requireUnlockAuth());
    EXPECT_EQ(reread.retentionDays(), 7);
    EXPECT_EQ(reread.screenshotRetentionHours(), -3);
    EXPECT_EQ(reread.excludedBundleIDs(), QStringList{"org.keepassxc.KeePassXC"});
    EXPECT_EQ(reread.hoverAccessLocation(), QString("top"));

    reread.setExcludedBundleIDs({"a", "b"});
    EXPECT_EQ(Settings(path()).excludedBundleIDs(), (QStringList{"a", "b"}));
}

TEST_F(SettingsTest, ReadsEveryFormABoolOrNumberCanTake) {
    Settings settings(path());
    struct Case {
        QVariant stored;
        bool asBool;
        qint64 asInt;
    } cases[] = {
        {true, true, 1}, {false, false, 0}, {"true", true, 0}, {"false", false, 0},
        {"1", true, 1},  {"0", false, 0},   {5, true, 5},      {"junk", false, 0},
    };
    for (const auto& c : cases) {
        settings.setValue("clearHistoryOnQuit", c.stored);
        settings.setValue("retentionDays", c.stored);
        EXPECT_EQ(Settings(path()).clearHistoryOnQuit(), c.asBool) << c.stored.toString().toStdString();
        EXPECT_EQ(Settings(path()).retentionDays(), c.asInt) << c.stored.toString().toStdString();
    }
}

TEST_F(SettingsTest, ANonStringListIsNoExclusionList) {
    Settings settings(path());
    settings.setValue("excludedBundleIDs", QVariantList{QVariant("a"), QVariant(3)});
    EXPECT_FALSE(settings.excludedBundleIDs().has_value());
    settings.setValue("excludedBundleIDs", 42);
    EXPECT_FALSE(Settings(path()).excludedBundleIDs().has_value());
}

}  // namespace
}  // namespace tovra
