// The windows a launch opens by itself, on a real X server: the first-run flow for a new user,
// and after onboarding the what's-new window once per release.
#include <gtest/gtest.h>

#include <QSettings>

#include <signal.h>

#include <chrono>
#include <memory>

#include "tests/app_e2e/ProgramFixture.h"
#include "tests/app_e2e/ProgramWindows.h"
#include "tests/support/qt/ChildProcess.h"
#include "tests/support/qt/WaitUntil.h"

namespace tovra {
namespace {

using test::ChildProcess;
using test::runTool;
using test::titleShown;
using test::waitUntil;
using test::windowShown;

const QString kWelcomeTitle = QStringLiteral("^Welcome to Tovra$");
const QString kWhatsNewTitle = QStringLiteral("^What\u2019s new in Tovra 2\\.1$");

class FirstRunEndToEnd : public test::ProgramFixture {
protected:
    // SIGTERM, and the program's own clean exit.
    static void quit(ChildProcess& tovra) {
        ASSERT_EQ(::kill(static_cast<pid_t>(tovra.pid()), SIGTERM), 0);
        expectCleanExit(tovra);
    }

    // A key of the program's settings file, read as another process reads it.
    QVariant stored(const QString& key) const {
        QSettings file(QString::fromStdString(home.settingsFile().string()), QSettings::IniFormat);
        return file.value(key);
    }
};

TEST_F(FirstRunEndToEnd, AFreshHomeShowsTheWelcomeWindowAndQuittingLeavesOnboardingUndone) {
    auto tovra = start();
    ASSERT_TRUE(waitUntil([] { return titleShown(kWelcomeTitle); }, kDeadline)) << tovra->standardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return capturing(*tovra); }, kDeadline)) << tovra->standardError().toStdString();
    EXPECT_FALSE(titleShown(kWhatsNewTitle));
    quit(*tovra);
    EXPECT_FALSE(stored(QStringLiteral("didOnboard")).toBool());
    EXPECT_FALSE(stored(QStringLiteral("lastReleaseAcknowledged")).isValid());
}

TEST_F(FirstRunEndToEnd, AfterOnboardingWhatsNewShowsAtTheNextStartAndNotAtTheOneAfter) {
    home.writeSettings({{"didOnboard", "true"}});
    auto second = start();
    ASSERT_TRUE(waitUntil([] { return titleShown(kWhatsNewTitle); }, kDeadline)) << second->standardError().toStdString();
    EXPECT_FALSE(titleShown(kWelcomeTitle));
    // Stored when the window opened, however it is closed later.
    EXPECT_EQ(stored(QStringLiteral("lastReleaseAcknowledged")).toString(), QStringLiteral("2.1.0"));
    quit(*second);

    auto third = start();
    ASSERT_TRUE(waitUntil([&] { return capturing(*third); }, kDeadline)) << third->standardError().toStdString();
    // A further launch asks the running copy to re-open: with none of its windows visible it
    // toggles the gallery, which it would not do with the what's-new window up.
    auto reopen = start();
    ASSERT_TRUE(reopen->waitForExit());
    EXPECT_EQ(reopen->process().exitCode(), 0);
    ASSERT_TRUE(waitUntil([] { return windowShown("Tovra Gallery"); }, kDeadline)) << third->standardError().toStdString();
    EXPECT_FALSE(titleShown(kWhatsNewTitle));
    quit(*third);
}

TEST_F(FirstRunEndToEnd, WhatsNewComesUpWithoutTakingTheKeyboardFromTheUser) {
    home.writeSettings({{"didOnboard", "true"}});
    // The user is typing in another program when Tovra starts (from autostart, say).
    auto editor = startEditor();
    auto tovra = start();
    ASSERT_TRUE(waitUntil([] { return titleShown(kWhatsNewTitle); }, kDeadline)) << tovra->standardError().toStdString();
    EXPECT_TRUE(hasFocus(*editor)) << "the what's-new window took the focus";
    runTool("xdotool", {"type", "--delay", "20", "go on"});
    EXPECT_TRUE(editor->waitForLine([](const QString& line) { return line == "text go on"; }))
        << "the typing went elsewhere: " << editor->standardOutput().toStdString();
    quit(*tovra);
}

}  // namespace
}  // namespace tovra
