// The windows a launch opens by itself, on a real X server: the first-run flow for a new user,
// and after onboarding the what's-new window once per release.
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

#include <signal.h>

#include <chrono>
#include <memory>

#include "tests/app_e2e/ProgramHome.h"
#include "tests/app_e2e/ProgramWindows.h"
#include "tests/support/qt/ChildProcess.h"
#include "tests/support/qt/WaitUntil.h"

namespace tovra {
namespace {

using test::ChildProcess;
using test::titleShown;
using test::waitUntil;
using test::windowShown;

constexpr std::chrono::milliseconds kDeadline{20000};
const QString kWelcomeTitle = QStringLiteral("^Welcome to Tovra$");
const QString kWhatsNewTitle = QStringLiteral("^What\u2019s new in Tovra 2\\.1$");

class FirstRunEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
    }

    std::unique_ptr<ChildProcess> start(const QStringList& arguments = {}) {
        auto tovra = std::make_unique<ChildProcess>(TOVRA_PROGRAM, arguments, home.environment(), kDeadline);
        EXPECT_TRUE(tovra->started());
        return tovra;
    }

    static bool capturing(ChildProcess& tovra) { return tovra.standardError().contains("tovra: capturing into"); }

    // SIGTERM, and the program's own clean exit.
    static void quit(ChildProcess& tovra) {
        ASSERT_EQ(::kill(static_cast<pid_t>(tovra.pid()), SIGTERM), 0);
        ASSERT_TRUE(tovra.waitForExit());
        EXPECT_EQ(tovra.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tovra.process().exitCode(), 0) << tovra.standardError().toStdString();
    }

    // A key of the program's settings file, read as another process reads it.
    QVariant stored(const QString& key) const {
        QSettings file(QString::fromStdString(home.settingsFile().string()), QSettings::IniFormat);
        return file.value(key);
    }

    test::ProgramHome home;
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
    ASSERT_TRUE(waitUntil([] { return windowShown("Gallery"); }, kDeadline)) << third->standardError().toStdString();
    EXPECT_FALSE(titleShown(kWhatsNewTitle));
    quit(*third);
}

}  // namespace
}  // namespace tovra
