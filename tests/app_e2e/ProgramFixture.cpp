/*
 * Surrounds the program under test with other X clients: a helper window that takes the focus, and
 * xclip processes that take the clipboard. Each child runs in the environment of the test's own
 * home and under the shared deadline. copyAndWaitForSave needs a program that is already running,
 * since it watches that program's output, while copyElsewhere returns once the text is handed
 * over.
 */
#include "tests/app_e2e/ProgramFixture.h"

#include "tests/app_e2e/ProgramWindows.h"
#include "tests/support/qt/WaitUntil.h"

namespace tovra::test {

std::unique_ptr<ChildProcess> ProgramFixture::startEditor(const QString& title) {
    QProcessEnvironment environment = home.environment();
    environment.insert("RESOURCE_NAME", "editor");
    auto editor = std::make_unique<ChildProcess>(TOVRA_HELPER_WINDOW, QStringList{"--class", "TovraEditor", "--title", title},
                                                 environment, kDeadline);
    EXPECT_TRUE(editor->started());
    EXPECT_TRUE(editor->waitForLine([](const QString& line) { return line.startsWith("ready "); }));
    EXPECT_TRUE(waitUntil([&] { return hasFocus(*editor); }, kDeadline)) << "the editor never got the focus";
    return editor;
}

bool ProgramFixture::hasFocus(ChildProcess& program) {
    // A failed tool run gives empty output, which equals no pid, so it counts as "no focus" and a
    // wait simply asks again.
    const QByteArray pid = runTool("xdotool", {"getwindowfocus", "getwindowpid"}).trimmed();
    return pid == QByteArray::number(program.pid());
}

void ProgramFixture::copyAndWaitForSave(ChildProcess& tovra, const QByteArray& text) {
    // Earlier toasts stay in the output: with two already there, only a third ends the wait.
    const qsizetype before = tovra.standardOutput().count("toast: Saved to Tovra");
    copyElsewhere(text);
    ASSERT_TRUE(waitUntil([&] { return tovra.standardOutput().count("toast: Saved to Tovra") > before; }, kDeadline))
        << tovra.standardOutput().toStdString() << tovra.standardError().toStdString();
}

void ProgramFixture::copyElsewhere(const QByteArray& text) {
    auto xclip = std::make_unique<ChildProcess>("xclip", QStringList{"-selection", "clipboard", "-quiet"},
                                                home.environment(), kDeadline);
    ASSERT_TRUE(xclip->started());
    xclip->process().write(text);
    // xclip reads up to the end of its input before it offers the text.
    xclip->process().closeWriteChannel();
    // An X selection lives in its owner, so the process has to outlive this call.
    clipboardOwners.push_back(std::move(xclip));
}

void ProgramFixture::click(const QPoint& point, int button) { clickAt(point, button); }

}  // namespace tovra::test
