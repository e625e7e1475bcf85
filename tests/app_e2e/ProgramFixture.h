#pragma once
// A test that runs the real tovra program on the X server of the test run, in a home of its
// own; every program it starts is killed with the test at the latest. The program writes its
// trace (read it with a ProgramTrace on the started program).
#include <gtest/gtest.h>

#include <QPoint>
#include <QProcess>

#include <chrono>
#include <memory>
#include <vector>

#include "tests/app_e2e/ProgramHome.h"
#include "tests/app_e2e/ProgramWindows.h"
#include "tests/support/qt/ChildProcess.h"
#include "tests/support/qt/ProgramTrace.h"
#include "tests/support/qt/QtWarningGuard.h"

namespace tovra::test {

class ProgramFixture : public ::testing::Test {
protected:
    // Each program gets this long to start, to answer and to exit.
    static constexpr std::chrono::milliseconds kDeadline{20000};

    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
        home.setVariable(kTraceVariable, QStringLiteral("1"));
    }

    // The program fails the test if it printed a Qt warning by the time it goes.
    std::unique_ptr<ChildProcess> start(const QStringList& arguments = {}) {
        auto tovra = std::make_unique<ChildProcess>(TOVRA_PROGRAM, arguments, home.environment(), kDeadline);
        EXPECT_TRUE(tovra->started());
        tovra->checkStandardErrorAtEnd([](const QByteArray& standardError) {
            const QStringList warnings = qtWarningLines(standardError);
            EXPECT_TRUE(warnings.isEmpty()) << "tovra printed Qt warnings:\n" << warnings.join('\n').toStdString();
        });
        return tovra;
    }

    // The launch has unlocked the vault and captures.
    static bool capturing(ChildProcess& tovra) { return tovra.standardError().contains("tovra: capturing into"); }

    static void expectCleanExit(ChildProcess& process) {
        ASSERT_TRUE(process.waitForExit());
        EXPECT_EQ(process.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.process().exitCode(), 0) << process.standardError().toStdString();
    }

    // Another program's window titled `title` with a focused text field (it reports "text …"
    // lines), in front with the X focus.
    std::unique_ptr<ChildProcess> startEditor(const QString& title = QStringLiteral("editor"));
    // Whether `program` has the X focus.
    static bool hasFocus(ChildProcess& program);

    // Another program copies `text`; waits for the running copy's "Saved" line.
    void copyAndWaitForSave(ChildProcess& tovra, const QByteArray& text);
    // Another program (xclip) takes the clipboard with `text` and keeps it.
    void copyElsewhere(const QByteArray& text);

    // Clicks at `point`, the pointer coming from one pixel away.
    static void click(const QPoint& point, int button = 1);

    ProgramHome home;
    // Programs that own the clipboard until the test ends.
    std::vector<std::unique_ptr<ChildProcess>> clipboardOwners;
};

}  // namespace tovra::test
