#pragma once
// The running program as a user has it: first run done, a text field of another program in
// front with the keyboard, and copies made by other programs. Every program started here is
// ended with the test.
#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

#include <signal.h>

#include <memory>
#include <optional>
#include <vector>

#include "tests/app_e2e/ProgramFixture.h"
#include "tests/app_e2e/ProgramWindows.h"
#include "tests/support/qt/ChildProcess.h"
#include "tests/support/qt/ProgramTrace.h"
#include "tests/support/qt/WaitUntil.h"

namespace tovra::test {

class ProgramSession : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // A user who finished the first run and saw this release's notes: no window is up.
        home.writeSettings({{"didOnboard", "true"}, {"lastReleaseAcknowledged", "2.1.0"}});
    }

    void TearDown() override {
        if (tovra && !tovra->finished()) ::kill(static_cast<pid_t>(tovra->pid()), SIGTERM);
        if (tovra) tovra->waitForExit();
    }

    std::unique_ptr<ChildProcess> launch(const QString& program, const QStringList& arguments = {}) {
        auto child = std::make_unique<ChildProcess>(program, arguments, home.environment(), kDeadline);
        EXPECT_TRUE(child->started()) << program.toStdString();
        return child;
    }

    void startProgram() {
        tovra = start();
        trace.emplace(*tovra, kDeadline);
        ASSERT_TRUE(waitUntil([&] { return capturing(*tovra); }, kDeadline)) << tovra->standardError().toStdString();
    }

    // The text field of another program, in front with the X focus. It says "text <content>"
    // at every change.
    void startEditor() { editor = ProgramFixture::startEditor(); }
    bool editorHasFocus() { return hasFocus(*editor); }

    // Another program copies `text`; waits for the program's "Saved" toast line.
    void copy(const QByteArray& text) { copyAndWaitForSave(*tovra, text); }

    static void xdotool(const QStringList& arguments) { runTool("xdotool", arguments); }

    std::unique_ptr<ChildProcess> tovra;
    std::optional<ProgramTrace> trace;  // of `tovra`
    std::unique_ptr<ChildProcess> editor;
};

}  // namespace tovra::test
