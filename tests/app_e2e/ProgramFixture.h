#pragma once
// A test that runs the real tovra program on the X server of the test run, in a home of its
// own; every program it starts is killed with the test at the latest.
#include <gtest/gtest.h>

#include <QProcess>

#include <chrono>
#include <memory>

#include "tests/app_e2e/ProgramHome.h"
#include "tests/support/qt/ChildProcess.h"
#include "tests/support/qt/QtWarningGuard.h"

namespace tovra::test {

class ProgramFixture : public ::testing::Test {
protected:
    // Each program gets this long to start, to answer and to exit.
    static constexpr std::chrono::milliseconds kDeadline{20000};

    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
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

    ProgramHome home;
};

}  // namespace tovra::test
