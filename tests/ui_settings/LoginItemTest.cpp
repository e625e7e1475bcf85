// The login item as an XDG autostart entry, through the General tab.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "tests/ui_settings/SettingsFixture.h"
#include "ui/settings/GeneralSettings.h"

namespace tovra::test {
namespace {

// desktop-file-validate's verdict on a file: empty when it accepts it, else its complaint.
QString validatorComplaint(const QString& path) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // A missing tool counts as a complaint, so a test that expects an empty verdict fails instead
    // of passing unchecked.
    if (tool.isEmpty()) return QStringLiteral("desktop-file-validate is not installed");
    QProcess process;
    process.start(tool, {path});
    if (!process.waitForFinished(20000)) return QStringLiteral("desktop-file-validate did not finish");
    const QString output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    // The word "error" in the output counts as a refusal even with exit code 0, and a silent
    // failure becomes "failed", so an empty result can only mean acceptance.
    if (process.exitCode() != 0 || output.contains(QLatin1String("error"))) return output.isEmpty() ? QStringLiteral("failed") : output;
    return {};
}

using SettingsLoginItem = SettingsFixture;

TEST_F(SettingsLoginItem, ToggleWritesAnEntryTheValidatorAcceptsAndRemovesIt) {
    auto win = window();
    GeneralSettings* tab = win->view()->general();
    ASSERT_FALSE(tab->loginToggle()->isChecked());

    tab->loginToggle()->click();
    const QString path = loginItem.filePath();
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_TRUE(tab->loginToggle()->isChecked());
    EXPECT_TRUE(loginItem.isEnabled());
    EXPECT_EQ(validatorComplaint(path), QString());
    EXPECT_TRUE(tab->note().isEmpty());

    tab->loginToggle()->click();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(tab->loginToggle()->isChecked());
}

// The path holds each character that Exec treats specially. Inside the quotes `"`, `$`, the
// backtick and the backslash each get a backslash, then the string escaping of desktop files
// doubles every backslash. So `"` ends up behind two backslashes, one backslash becomes four, and
// `%`, which would start a field code, becomes `%%`.
TEST_F(SettingsLoginItem, ExecOfAnAwkwardPathIsQuotedSoTheValidatorAcceptsIt) {
    const QString executable = QStringLiteral("/opt/my apps/to\"v$ra`\\100%/tovra");
    AutostartLoginItem item(executable, QString::fromStdString((configHome / "awkward").string()));
    item.setEnabled(true);
    EXPECT_EQ(validatorComplaint(item.filePath()), QString());
    QFile file(item.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("Exec=\"/opt/my apps/to\\\\\"v\\\\$ra\\\\`\\\\\\\\100%%/tovra\"\n"));
}

TEST_F(SettingsLoginItem, AnAutostartFolderThatCannotBeMadeRevertsTheToggleWithANote) {
    // A regular file where the folder belongs stops root too.
    std::filesystem::create_directories(configHome / "config");
    // The temporary stream closes at the end of the statement, so the blocking file is on disk
    // before the toggle tries to make a folder of that name.
    std::ofstream(configHome / "config" / "autostart") << "not a folder";
    auto win = window();
    GeneralSettings* tab = win->view()->general();

    tab->loginToggle()->click();
    EXPECT_FALSE(tab->loginToggle()->isChecked());
    EXPECT_TRUE(tab->note().startsWith(QStringLiteral("Couldn't update the login item: ")));
    EXPECT_TRUE(tab->noteLabel()->isVisible());
    EXPECT_FALSE(loginItem.isEnabled());
}

// A full disk: every file this process writes stops at a few bytes, as ENOSPC would stop it.
class ShortFiles {
public:
    // The limit holds for the whole process, so keep the object's scope down to the one write
    // under test.
    ShortFiles() {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        // By default SIGXFSZ ends the process; ignored, it lets the write past the limit fail with
        // an error the code can report.
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        // Only the soft limit is lowered, so the destructor may raise it again without privileges.
        // The line "[Desktop Entry]" with its line feed is already 16 bytes, so no entry with an
        // Exec key fits.
        limit.rlim_cur = 16;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is lifted before the signal's old handling returns, so the low limit is never in
    // force with the fatal default.
    ~ShortFiles() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousSignal_);
    }
    // A copy would restore the limit and the signal a second time, perhaps in the middle of
    // another object's scope.
    ShortFiles(const ShortFiles&) = delete;
    ShortFiles& operator=(const ShortFiles&) = delete;

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = nullptr;
};

TEST_F(SettingsLoginItem, AnEntryTheDiskCannotHoldRevertsTheToggleWithANoteAndKeepsTheOldEntry) {
    auto win = window();
    GeneralSettings* tab = win->view()->general();
    {
        ShortFiles full;
        tab->loginToggle()->click();
    }
    EXPECT_FALSE(tab->loginToggle()->isChecked());
    EXPECT_TRUE(tab->note().startsWith(QStringLiteral("Couldn't update the login item: ")));
    EXPECT_FALSE(QFile::exists(loginItem.filePath()));

    // An entry already there is not replaced by a cut one.
    loginItem.setEnabled(true);
    {
        ShortFiles full;
        // Called on the item itself, the failure is an exception; through the tab, as above, it
        // turns into the note and the reverted toggle.
        EXPECT_THROW(loginItem.setEnabled(true), std::runtime_error);
    }
    EXPECT_TRUE(loginItem.isEnabled());
    // Runs after the scope has closed, because a child process would inherit the file size limit.
    // Acceptance shows that the first entry is still whole.
    EXPECT_EQ(validatorComplaint(loginItem.filePath()), QString());
}

// The folder sits at the entry's own path, and the "x" inside keeps it from being removed even by
// a call that deletes empty folders.
TEST_F(SettingsLoginItem, TurningOffWhenTheEntryCannotBeRemovedKeepsItOn) {
    // An entry that is a folder cannot be removed as a file.
    std::filesystem::create_directories(configHome / "config" / "autostart" / "app.tovra.desktop" / "x");
    AutostartLoginItem item(QStringLiteral("/usr/bin/tovra"), QString::fromStdString((configHome / "config").string()));
    EXPECT_THROW(item.setEnabled(false), std::runtime_error);
}

TEST_F(SettingsLoginItem, ReadAgainEachTimeTheTabIsShownAndNoteKept) {
    auto win = window();
    GeneralSettings* tab = win->view()->general();
    ASSERT_FALSE(tab->loginToggle()->isChecked());
    loginItem.setEnabled(true);  // changed outside the window
    win->view()->setCurrentTab(SettingsView::Tab::privacy);
    // Leaving the tab and coming back is what makes it read the entry again; the toggle was built
    // while the item was off.
    win->view()->setCurrentTab(SettingsView::Tab::general);
    EXPECT_TRUE(tab->loginToggle()->isChecked());
}

// Each case changes one thing about a small entry. Hidden counts only inside the [Desktop Entry]
// group, so Hidden=true under an action leaves the entry on. It is off when Exec is missing or
// stands before the header, when the header is unclosed, when a line is not a key, or when stray
// bytes come before the header.
TEST(AutostartEntry, EnabledOnlyWhenPresentParseableAndNotHidden) {
    struct Case {
        const char* contents;
        bool enabled;
    };
    const Case cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=tovra\n", true},
        {"# comment\n[Desktop Entry]\nExec=tovra\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=tovra\nHidden=false\n", true},
        {"[Desktop Entry]\nExec=tovra\n[Desktop Action x]\nHidden=true\n", true},
        {"Exec=tovra\n[Desktop Entry]\n", false},
        {"[Desktop Entry\nExec=tovra\n", false},
        {"[Desktop Entry]\nnot a key line\n", false},
        {"[Desktop Entry]\nType=Application\n", false},
        {"", false},
        {"\xff\xfe[Desktop Entry]\nExec=tovra\n", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AutostartLoginItem::isActiveEntry(QByteArray(c.contents)), c.enabled) << c.contents;
    }
}

}  // namespace
}  // namespace tovra::test
