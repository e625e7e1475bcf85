/*
 * Checks Settings on real INI files: how stored text becomes typed values, how writes reach the
 * file, and how failures and outside edits are reported. The usual path is to write a file by hand
 * or through the setters, then read it with a fresh Settings object on the same path. Lambdas
 * connected to the changed and writeFailed signals collect the keys announced. Several tests point
 * HOME or XDG_CONFIG_HOME into the temporary folder, so default locations and shortened paths stay
 * inside it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QLockFile>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <functional>
#include <string>
#include <vector>

#include "controller/Settings.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;

// Gives a test a private folder and a current settings file. file() and path() name the latest
// file, so a Settings object made before another writeIni stays on the older one.
class SettingsTest : public ::testing::Test {
protected:
    test::TempDir dir;
    // Part of the file name: Tovra0.conf until the first writeIni, then Tovra1.conf, Tovra2.conf
    // and so on.
    int fixture = 0;
    std::filesystem::path file() const { return dir / ("Tovra" + std::to_string(fixture) + ".conf"); }
    QString path() const { return QString::fromStdString(file().string()); }

    // The INI text as a user or an older build might have left it, in a file of its own: the
    // store keeps parsed files in a process-wide cache that a rewrite within the same
    // millisecond and of the same size would not invalidate.
    void writeIni(const std::string& text) {
        ++fixture;
        std::ofstream out(file(), std::ios::binary | std::ios::trunc);
        out << text;
    }
    // Returns the bytes on disk without parsing, so a test can compare the exact text that a write
    // left or should have left alone.
    std::string readIni() const {
        std::ifstream in(file(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// These names serve both as INI keys and as the strings readBool compares, so a key added here
// needs a branch there as well.
const char* const kBoolKeys[] = {"refuseToStoreSecrets", "clearHistoryOnQuit",    "richLinkPreviewsEnabled",
                                 "websiteIconsEnabled",  "requireUnlockAuth",     "promptedAccessibility",
                                 "didOnboard"};

// Maps a key name to its getter so that tests can loop over kBoolKeys. An unknown name fails the
// test instead of passing as a plain false.
bool readBool(const Settings& s, const std::string& key) {
    if (key == "refuseToStoreSecrets") return s.refuseToStoreSecrets();
    if (key == "clearHistoryOnQuit") return s.clearHistoryOnQuit();
    if (key == "richLinkPreviewsEnabled") return s.richLinkPreviewsEnabled();
    if (key == "websiteIconsEnabled") return s.websiteIconsEnabled();
    if (key == "requireUnlockAuth") return s.requireUnlockAuth();
    if (key == "promptedAccessibility") return s.promptedAccessibility();
    if (key == "didOnboard") return s.didOnboard();
    ADD_FAILURE() << "no reader for " << key;
    return false;
}

// The optional getters must report no value rather than an empty one. For shortcuts the two
// differ, since an empty string is a binding that can be stored.
void expectAllUnset(const Settings& s) {
    for (const char* key : kBoolKeys) EXPECT_FALSE(readBool(s, key)) << key;
    EXPECT_EQ(s.hoverAccessLocation(), HoverLocation::off);
    EXPECT_EQ(s.retentionDays(), 0);
    EXPECT_EQ(s.screenshotRetentionHours(), 0);
    EXPECT_FALSE(s.excludedBundleIDs().has_value());
    EXPECT_FALSE(s.lastReleaseAcknowledged().has_value());
    EXPECT_EQ(s.libraryViewMode(), LibraryViewMode::list);
    EXPECT_FALSE(s.shortcutBinding("quickPaste").has_value());
}

TEST_F(SettingsTest, AFreshAccountReadsEveryKeyAsItsUnsetValueAndCreatesNoFile) {
    {
        // The block destroys the object before the check below, so a file written only on
        // destruction would be caught too.
        Settings settings(path());
        expectAllUnset(settings);
    }
    EXPECT_FALSE(std::filesystem::exists(file())) << "reading must never create the settings file";

    // Through the default location too.
    test::ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
    { expectAllUnset(Settings()); }
    // Not even the folder may appear: a default Settings object that is only read must leave the
    // configuration location as it found it.
    EXPECT_FALSE(std::filesystem::exists(dir / "config"));
}

// Pins a stricter reading than QVariant::toBool, which takes any text but an empty one, "0" and
// "false" for true, "yes" included. Of the texts here just true, TRUE and 1 switch a setting on; a
// list or a byte array leaves it off, even one that spells true.
TEST_F(SettingsTest, BooleansFromHandWrittenIni) {
    struct Case {
        const char* text;
        bool expected;
    } cases[] = {
        {"true", true}, {"false", false}, {"1", true},   {"0", false},         {"TRUE", true},
        {"yes", false}, {"", false},      {"a, b", false}, {"@Invalid()", false}, {"@ByteArray(true)", false},
    };
    for (const char* key : kBoolKeys) {
        for (const Case& c : cases) {
            // QSettings files keys that have no group under [General], so the getters find them by
            // their bare names.
            writeIni(std::string("[General]\n") + key + "=" + c.text + "\n");
            EXPECT_EQ(readBool(Settings(path()), key), c.expected) << key << "=" << c.text;
        }
    }
}

// Fractions are cut off, 7.9 giving 7, while text that is no number, not finite or beyond the
// qint64 range gives 0. A negative figure is returned as it stands; leaving it without effect is
// the job of the expiry rule.
TEST_F(SettingsTest, RetentionFiguresFromHandWrittenIni) {
    struct Case {
        const char* text;
        qint64 expected;
    } cases[] = {
        {"5", 5}, {"-3", -3}, {" 90 ", 90}, {"7.9", 7}, {"seven", 0}, {"1e30", 0}, {"nan", 0},
        {"inf", 0}, {"true", 0}, {"1, 2", 0}, {"@ByteArray(7)", 0}, {"", 0},
    };
    for (const Case& c : cases) {
        // Both keys get the same text, so the two getters are held to the same parsing. The INI
        // parser drops the spaces around the unquoted 90.
        writeIni(std::string("[General]\nretentionDays=") + c.text + "\nscreenshotRetentionHours=" + c.text + "\n");
        const Settings settings(path());
        EXPECT_EQ(settings.retentionDays(), c.expected) << c.text;
        EXPECT_EQ(settings.screenshotRetentionHours(), c.expected) << c.text;
    }
}

// Matching minds letter case and spaces. Both keys get the same word, so a row also shows that a
// word valid for one key, such as top, falls back to the default for the other.
TEST_F(SettingsTest, EnumeratedStringsMatchExactlyOrReadAsTheirDefault) {
    struct Case {
        const char* text;
        HoverLocation hover;
        LibraryViewMode mode;
    } cases[] = {
        {"off", HoverLocation::off, LibraryViewMode::list},   {"top", HoverLocation::top, LibraryViewMode::list},
        {"dock", HoverLocation::dock, LibraryViewMode::list}, {"both", HoverLocation::both, LibraryViewMode::list},
        {"Top", HoverLocation::off, LibraryViewMode::list},   {"left", HoverLocation::off, LibraryViewMode::list},
        {" top", HoverLocation::off, LibraryViewMode::list},  {"top, dock", HoverLocation::off, LibraryViewMode::list},
        {"grid", HoverLocation::off, LibraryViewMode::grid},  {"Grid", HoverLocation::off, LibraryViewMode::list},
        {"list", HoverLocation::off, LibraryViewMode::list},  {"1", HoverLocation::off, LibraryViewMode::list},
    };
    for (const Case& c : cases) {
        // The quotes keep the leading space of " top" and stop the parser from splitting "top,
        // dock" into a list, so the getters see the text exactly as the table has it.
        writeIni(std::string("[General]\nhoverAccessLocation=\"") + c.text + "\"\nlibraryViewMode=\"" + c.text +
                 "\"\n");
        const Settings settings(path());
        EXPECT_EQ(settings.hoverAccessLocation(), c.hover) << c.text;
        EXPECT_EQ(settings.libraryViewMode(), c.mode) << c.text;
    }
}

// An unquoted comma makes the parser return a list, a quoted one stays inside a single string, and
// the getter turns both into a QStringList. Values of other types count as unset. As an empty list
// is written as @Invalid(), saving one and reading it back from the file gives no value, not an
// empty list.
TEST_F(SettingsTest, ExclusionListsInEveryFormTheIniGivesThem) {
    struct Case {
        const char* text;
        std::optional<QStringList> expected;
    } cases[] = {
        {"org.keepassxc.KeePassXC", QStringList{"org.keepassxc.KeePassXC"}},  // a one-element list comes back as a string
        {"org.a, org.b", QStringList{"org.a", "org.b"}},
        {"\"org.a, with comma\"", QStringList{"org.a, with comma"}},
        {"@Invalid()", std::nullopt},  // how an empty list is written
        {"@Rect(1 2 3 4)", std::nullopt},
        {"@ByteArray(org.a)", std::nullopt},
    };
    for (const Case& c : cases) {
        writeIni(std::string("[General]\nexcludedBundleIDs=") + c.text + "\n");
        EXPECT_EQ(Settings(path()).excludedBundleIDs(), c.expected) << c.text;
    }
}

TEST_F(SettingsTest, AHandSetRetentionSurvivesAndDrivesExpiry) {
    writeIni("[General]\nretentionDays=5\n");
    // Day 20000 after the clock's epoch: a fixed time, so the expected expiry does not depend on
    // when the test runs.
    const Timestamp t0 = Timestamp{} + std::chrono::hours(24 * 20000);
    {
        Settings settings(path());
        EXPECT_EQ(settings.retentionDays(), 5);
        EXPECT_EQ(settings.expiry(ClipKind::text, t0), t0 + std::chrono::hours(5 * 24));
        settings.setDidOnboard(true);  // another key written beside it
    }
    // A second object shows that writing didOnboard merged into the file: the 5 was never set
    // through a setter and must still be there.
    const Settings reread(path());
    EXPECT_EQ(reread.retentionDays(), 5);
    EXPECT_TRUE(reread.didOnboard());
}

// For a screenshot a positive number of hours decides; failing that, a positive number of days
// does, as for the other kinds; failing both, the clip has no expiry. With 7 days and 24 hours a
// screenshot expires after 24 hours and a text after 168, while with -1 hours the screenshot gets
// the 168 too.
TEST_F(SettingsTest, ExpiryRule) {
    const Timestamp t0 = Timestamp{} + std::chrono::hours(24 * 20000);
    struct Case {
        ClipKind kind;
        std::int64_t days, hours;
        std::optional<Timestamp> expected;
    } cases[] = {
        {ClipKind::screenshot, 7, 24, t0 + 24h},
        {ClipKind::text, 7, 24, t0 + std::chrono::hours(7 * 24)},
        {ClipKind::image, 7, 24, t0 + std::chrono::hours(7 * 24)},  // only screenshots follow the hours
        {ClipKind::screenshot, 7, 0, t0 + std::chrono::hours(7 * 24)},
        {ClipKind::screenshot, 7, -1, t0 + std::chrono::hours(7 * 24)},
        {ClipKind::screenshot, 0, 1, t0 + 1h},
        {ClipKind::text, 0, 72, std::nullopt},
        {ClipKind::text, 0, 0, std::nullopt},
        {ClipKind::screenshot, 0, 0, std::nullopt},
        {ClipKind::text, -5, 0, std::nullopt},
        {ClipKind::screenshot, -5, -5, std::nullopt},
        {ClipKind::link, 1, 0, t0 + 24h},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Settings::expiryDate(c.kind, t0, c.days, c.hours), c.expected)
            << rawValue(c.kind) << " " << c.days << "d " << c.hours << "h";
        // The same through the stored keys.
        writeIni("[General]\nretentionDays=" + std::to_string(c.days) +
                 "\nscreenshotRetentionHours=" + std::to_string(c.hours) + "\n");
        // Goes through the getters as well, which ties the static rule to the two keys and shows
        // that zero and negative figures survive storage with the same meaning.
        EXPECT_EQ(Settings(path()).expiry(c.kind, t0), c.expected) << rawValue(c.kind);
    }
    // 2^60 days are about 2.8e19 hours, past the 9.2e18 that a signed 64-bit count can hold, so a
    // plain conversion would overflow even before t0 is added.
    const auto far = Settings::expiryDate(ClipKind::text, t0, std::int64_t{1} << 60, 0);
    ASSERT_TRUE(far);
    EXPECT_GT(*far, t0) << "an absurd retention saturates instead of wrapping into the past";
}

// Calls the setters one by one and compares the full list of announcements, so a missing, doubled,
// misnamed or misplaced signal fails the test.
TEST_F(SettingsTest, EveryWriterRoundTripsThroughTheFileAndAnnouncesItsKey) {
    // Declared outside the block because it is read after the Settings object, and the connection
    // with it, is gone.
    std::vector<QString> announced;
    {
        Settings settings(path());
        QObject::connect(&settings, &Settings::changed, [&](const QString& key) { announced.push_back(key); });
        EXPECT_TRUE(settings.setHoverAccessLocation(HoverLocation::dock));
        EXPECT_TRUE(settings.setRefuseToStoreSecrets(true));
        EXPECT_TRUE(settings.setRetentionDays(30));
        // Negative on purpose: the setter must not clamp the figure, and the reread below expects
        // -3 again.
        EXPECT_TRUE(settings.setScreenshotRetentionHours(-3));
        EXPECT_TRUE(settings.setClearHistoryOnQuit(true));
        EXPECT_TRUE(settings.setRichLinkPreviewsEnabled(true));
        EXPECT_TRUE(settings.setWebsiteIconsEnabled(true));
        EXPECT_TRUE(settings.setRequireUnlockAuth(true));
        EXPECT_TRUE(settings.setExcludedBundleIDs({"org.keepassxc.KeePassXC"}));
        EXPECT_TRUE(settings.setPromptedAccessibility(true));
        EXPECT_TRUE(settings.setDidOnboard(true));
        EXPECT_TRUE(settings.setLastReleaseAcknowledged("2.1.0"));
        EXPECT_TRUE(settings.setLibraryViewMode(LibraryViewMode::grid));
        EXPECT_TRUE(settings.setShortcutBinding("quickPaste", "Meta+Shift+K"));
        // An empty binding is stored, not removed. It reads back as an empty string, whereas
        // panicWipe, which is never set here, has no value at all.
        EXPECT_TRUE(settings.setShortcutBinding("togglePause", ""));
    }
    const std::vector<QString> keys{"hoverAccessLocation", "refuseToStoreSecrets", "retentionDays",
                                    "screenshotRetentionHours", "clearHistoryOnQuit", "richLinkPreviewsEnabled",
                                    "websiteIconsEnabled", "requireUnlockAuth", "excludedBundleIDs",
                                    "promptedAccessibility", "didOnboard", "lastReleaseAcknowledged",
                                    "libraryViewMode", "shortcuts/quickPaste", "shortcuts/togglePause"};
    EXPECT_EQ(announced, keys);

    const Settings reread(path());  // values now come back from the INI text
    EXPECT_EQ(reread.hoverAccessLocation(), HoverLocation::dock);
    for (const char* key : kBoolKeys) EXPECT_TRUE(readBool(reread, key)) << key;
    EXPECT_EQ(reread.retentionDays(), 30);
    EXPECT_EQ(reread.screenshotRetentionHours(), -3);
    EXPECT_EQ(reread.excludedBundleIDs(), QStringList{"org.keepassxc.KeePassXC"});
    EXPECT_EQ(reread.lastReleaseAcknowledged(), QString("2.1.0"));
    EXPECT_EQ(reread.libraryViewMode(), LibraryViewMode::grid);
    EXPECT_EQ(reread.shortcutBinding("quickPaste"), QString("Meta+Shift+K"));
    EXPECT_EQ(reread.shortcutBinding("togglePause"), QString(""));
    EXPECT_FALSE(reread.shortcutBinding("panicWipe").has_value());

    Settings again(path());
    announced.clear();
    QObject::connect(&again, &Settings::changed, [&](const QString& key) { announced.push_back(key); });
    // A reset removes the key, so a fresh object finds no value instead of an empty binding. The
    // removal is announced under the same full key as a write.
    EXPECT_TRUE(again.resetShortcutBinding("quickPaste"));
    EXPECT_FALSE(Settings(path()).shortcutBinding("quickPaste").has_value());
    EXPECT_EQ(announced, std::vector<QString>{"shortcuts/quickPaste"});
}

// Broken lines stand both before and after the sound keys, so the parser has to step over them
// instead of stopping at the first.
TEST_F(SettingsTest, AFileThatIsNotValidIniKeepsTheKeysItHas) {
    writeIni(std::string("\x01\x02 garbage [[[\n=\n\xff\xfe\n[General]\ndidOnboard=true\nretentionDays=7\n"
                         "hoverAccessLocation=top\n[General\nbroken line without equals\n"));
    {
        Settings settings(path());
        EXPECT_TRUE(settings.didOnboard());
        EXPECT_EQ(settings.retentionDays(), 7);
        EXPECT_EQ(settings.hoverAccessLocation(), HoverLocation::top);
        // A malformed file does not block writing. The save starts from the keys that could be
        // parsed, so the reread finds them beside the new one.
        EXPECT_TRUE(settings.setWebsiteIconsEnabled(true));
    }
    const Settings reread(path());
    EXPECT_TRUE(reread.didOnboard());
    EXPECT_EQ(reread.retentionDays(), 7);
    EXPECT_EQ(reread.hoverAccessLocation(), HoverLocation::top);
    EXPECT_TRUE(reread.websiteIconsEnabled());
}

// Covers two obstacles: a path that runs through a plain file, and a read-only file in a read-only
// folder. Each time the setter must return false and leave what is on disk untouched.
TEST_F(SettingsTest, AnUnwritableConfigFolderFailsTheWriteWithoutLosingAnything) {
    // The folder the file belongs in is a plain file: nothing can ever be written there.
    test::ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    { std::ofstream(dir / "Tovra") << "not a folder"; }
    // The default path is Tovra/Tovra.conf under XDG_CONFIG_HOME, and Tovra is the plain file just
    // created.
    Settings settings;
    std::vector<QString> failed;
    QObject::connect(&settings, &Settings::writeFailed, [&](const QString& key) { failed.push_back(key); });
    EXPECT_FALSE(settings.setRetentionDays(7));
    EXPECT_FALSE(settings.setDidOnboard(true));
    EXPECT_EQ(failed, (std::vector<QString>{"retentionDays", "didOnboard"})) << "each failure is told";
    {
        // With HOME set to the temporary folder the message shortens the path to start with ~, so
        // the expected text does not depend on the folder's random name.
        const test::ScopedEnv home("HOME", dir.path().string());
        EXPECT_EQ(settings.writeFailureText(),
                  QStringLiteral("Couldn\u2019t save settings \u2014 ~/Tovra/Tovra.conf can\u2019t be written"));
    }
    // This process still sees what it wrote; other keys keep their unset values.
    EXPECT_EQ(settings.retentionDays(), 7);
    EXPECT_FALSE(settings.clearHistoryOnQuit());
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "Tovra"));

    if (::geteuid() == 0) return;  // root writes through file permissions
    writeIni("[General]\nretentionDays=5\ndidOnboard=true\n");
    std::filesystem::permissions(file(), std::filesystem::perms::owner_read);
    // The folder has to be closed as well: with write access to it, a save could replace the
    // read-only file by renaming a new one over it.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    {
        Settings readOnly(path());
        EXPECT_FALSE(readOnly.setWebsiteIconsEnabled(true));
        EXPECT_EQ(readOnly.retentionDays(), 5);
    }
    // Removing entries needs write access to the folder, so it is given back before cleanup. The
    // checks above are EXPECTs, which do not return, so this line runs even when one of them
    // fails.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(readIni(), "[General]\nretentionDays=5\ndidOnboard=true\n");
}

// A file that is there but cannot be read leaves every setting unset, which the user is told;
// a missing or readable file is not a failure.
TEST_F(SettingsTest, AFileThatCannotBeReadIsToldApart) {
    // Lets readFailureText shorten the paths to ~, so the expected messages hold wherever the
    // temporary folder lies.
    test::ScopedEnv home("HOME", dir.path().string());
    EXPECT_FALSE(Settings(path()).unreadable()) << "no file yet";
    writeIni("[General]\nrefuseToStoreSecrets=true\n");
    EXPECT_FALSE(Settings(path()).unreadable());

    // A folder in the file's place cannot be read, even by root.
    const auto folder = dir / "Folder.conf";
    std::filesystem::create_directory(folder);
    const Settings blocked(QString::fromStdString(folder.string()));
    EXPECT_TRUE(blocked.unreadable());
    // The getter alone cannot show the problem: false is also what an unset key gives.
    // unreadable() is what tells the two apart.
    EXPECT_FALSE(blocked.refuseToStoreSecrets());
    EXPECT_EQ(blocked.readFailureText(),
              QStringLiteral("Couldn\u2019t read settings \u2014 ~/Folder.conf can\u2019t be read"));

    // A pipe in its place with no writer would hold the first read for good.
    const auto pipe = dir / "Pipe.conf";
    // Opening a FIFO for reading normally blocks until a writer opens it, so reaching the checks
    // below already shows that Settings did not wait on it. ASSERT, because without the pipe they
    // would test a missing file.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    Settings piped(QString::fromStdString(pipe.string()));
    EXPECT_TRUE(piped.unreadable());
    EXPECT_FALSE(piped.refuseToStoreSecrets());
    EXPECT_FALSE(piped.setRetentionDays(3)) << "nothing written over the pipe";
    // A save that renames a new file into place would have left a regular file here.
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    EXPECT_EQ(piped.readFailureText(),
              QStringLiteral("Couldn\u2019t read settings \u2014 ~/Pipe.conf can\u2019t be read"));
}

// A write that cannot be saved is not tried: no wait for a lock another process holds or no
// process can let go of, nothing changed in this process, and nothing saved later over what the
// user wrote by hand meanwhile. The write after the file is back answers for itself.
TEST_F(SettingsTest, AWriteThatCannotBeSavedChangesNothingNowOrLater) {
    writeIni("[General]\nretentionDays=7\n");
    Settings settings(path());
    std::vector<QString> failed, changed;
    QObject::connect(&settings, &Settings::writeFailed, [&](const QString& key) { failed.push_back(key); });
    QObject::connect(&settings, &Settings::changed, [&](const QString& key) { changed.push_back(key); });
    // QSettings takes a lock file of this name, the path of the INI file plus .lock, while it
    // saves, so whatever occupies the name blocks the write.
    const QString lockPath = path() + ".lock";
    const struct {
        const char* name;
        std::function<void()> block, unblock;
    } cases[] = {
        {"another process holds the lock", nullptr, nullptr},  // filled below: the lock is an object
        {"the lock is a folder", [&] { std::filesystem::create_directory(lockPath.toStdString()); },
         [&] { std::filesystem::remove(lockPath.toStdString()); }},
        {"the file is a folder",
         [&] {
             std::filesystem::remove(file());
             std::filesystem::create_directory(file());
         },
         [&] {
             std::filesystem::remove(file());
             std::ofstream(file()) << "[General]\nretentionDays=5\n";  // written by hand meanwhile
         }},
    };
    QLockFile held(lockPath);  // this process's pid: alive, so never taken as stale
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty std::function tests as false, which sends the first row to the QLockFile object
        // instead of a pair of lambdas.
        if (c.block) {
            c.block();
        } else {
            ASSERT_TRUE(held.lock());
        }
        failed.clear();
        changed.clear();
        // 30 stands in none of the files written here, which hold 7 and later 5, so a 30 seen now
        // or at the end could come only from a refused write.
        EXPECT_FALSE(settings.setRetentionDays(30));
        EXPECT_EQ(failed, std::vector<QString>{"retentionDays"});
        EXPECT_EQ(changed, std::vector<QString>{"retentionDays"}) << "views read the key again";
        // Compared with 30 and not with 7, because in the last row the file that held the 7 has
        // been replaced by a folder.
        EXPECT_NE(settings.retentionDays(), 30);
        if (c.unblock) {
            c.unblock();
        } else {
            held.unlock();
        }
    }
    // The last row left a handwritten 5. A refused 30 that was kept for a later save would show up
    // here or after the next write.
    EXPECT_EQ(settings.retentionDays(), 5);
    // The state follows the file: the folder that stood in its place a moment ago must not leave
    // the object marked as unreadable.
    EXPECT_FALSE(settings.unreadable());
    EXPECT_TRUE(settings.setDidOnboard(true)) << "an earlier read's error taken for this write's";
    EXPECT_EQ(Settings(path()).retentionDays(), 5);
    // Comparing the whole text shows that the successful write added its own key and carried
    // nothing along from the three refused ones.
    EXPECT_EQ(readIni(), "[General]\ndidOnboard=true\nretentionDays=5\n");
}

// Keys another program changed, added or removed are announced once the read that noticed is
// over, so every view of them shows the file's values.
TEST_F(SettingsTest, KeysChangedOnDiskAreAnnounced) {
    static char name[] = "settings-test";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    // Announcements of outside changes arrive through the event loop, which needs an application
    // object; the processEvents calls below deliver them.
    QCoreApplication app(argc, argv);
    writeIni("[General]\nrefuseToStoreSecrets=true\nretentionDays=7\nclearHistoryOnQuit=true\n");
    Settings settings(path());
    // A set, so neither the order of the announcements nor a repeated one matters, only which keys
    // were told.
    std::set<QString> changed;
    QObject::connect(&settings, &Settings::changed, [&](const QString& key) { changed.insert(key); });
    // This read fixes the values that the later file content is compared with.
    EXPECT_TRUE(settings.refuseToStoreSecrets());
    {
        // Overwrites the same file, where writeIni would move on to a new one. The new text has 78
        // bytes against 76, so the change shows even if both writes fall within the same
        // millisecond.
        std::ofstream out(file(), std::ios::binary | std::ios::trunc);
        out << "[General]\nrefuseToStoreSecrets=false\nretentionDays=7\nwebsiteIconsEnabled=true\n";
    }
    // This read notices the new file and returns its value at once, but the signals wait. Emitting
    // them here would run listeners in the middle of a getter.
    EXPECT_FALSE(settings.refuseToStoreSecrets());
    EXPECT_TRUE(changed.empty()) << "told inside the read";
    QCoreApplication::processEvents();
    // One key changed, one was added and one was removed. retentionDays is 7 in both texts and so
    // is not announced.
    EXPECT_EQ(changed, (std::set<QString>{"refuseToStoreSecrets", "websiteIconsEnabled", "clearHistoryOnQuit"}));
    changed.clear();
    EXPECT_EQ(settings.retentionDays(), 7);
    QCoreApplication::processEvents();
    EXPECT_TRUE(changed.empty()) << "an unchanged file tells nothing";
}

// Another program (the user's editor) changes the file while the program runs: the next read
// takes the change, and a write made afterwards keeps it.
TEST_F(SettingsTest, AFileChangedByAnotherProgramIsReadAgain) {
    writeIni("[General]\nretentionDays=7\n");
    Settings settings(path());
    EXPECT_EQ(settings.retentionDays(), 7);
    EXPECT_FALSE(settings.clearHistoryOnQuit());
    {
        // Written behind the back of the live object, whose earlier reads have already loaded the
        // old content.
        std::ofstream out(file(), std::ios::binary | std::ios::trunc);
        out << "[General]\nretentionDays=30\nclearHistoryOnQuit=true\nrefuseToStoreSecrets=true\n";
    }
    EXPECT_EQ(settings.retentionDays(), 30);
    EXPECT_TRUE(settings.clearHistoryOnQuit());
    EXPECT_TRUE(settings.refuseToStoreSecrets());
    // The save has to build on the file's present content: clearHistoryOnQuit was set by the other
    // program alone, and writing back an older copy would lose it.
    EXPECT_TRUE(settings.setWebsiteIconsEnabled(true));
    const Settings reread(path());
    EXPECT_TRUE(reread.clearHistoryOnQuit());
    EXPECT_TRUE(reread.websiteIconsEnabled());
}

// setValue puts raw variants under the keys, past the typed setters. The getters go by the stored
// type: the bool true counts as 1 in a number setting, while the text "true" counts as 0. The
// number 5 reads as true, although of the texts only "true" and "1" do here.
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
        EXPECT_EQ(settings.clearHistoryOnQuit(), c.asBool) << c.stored.toString().toStdString();
        EXPECT_EQ(settings.retentionDays(), c.asInt) << c.stored.toString().toStdString();
        // A second object on the same path must give the same answers as the one that wrote the
        // value.
        EXPECT_EQ(Settings(path()).clearHistoryOnQuit(), c.asBool) << c.stored.toString().toStdString();
        EXPECT_EQ(Settings(path()).retentionDays(), c.asInt) << c.stored.toString().toStdString();
    }
}

TEST_F(SettingsTest, ANonStringListIsNoExclusionList) {
    Settings settings(path());
    // The list is refused as a whole: its string "a" is not salvaged, and the getter reports no
    // list, as for an unset key.
    settings.setValue("excludedBundleIDs", QVariantList{QVariant("a"), QVariant(3)});
    EXPECT_FALSE(settings.excludedBundleIDs().has_value());
    settings.setValue("excludedBundleIDs", 42);
    EXPECT_FALSE(Settings(path()).excludedBundleIDs().has_value());
}

}  // namespace
}  // namespace tovra
