// The real program's launcher over another process's focused text field: Shift+Super+V opens
// it while the field keeps the X focus, typing narrows the list, Return pastes the chosen
// clip into the field and the keyboard is free again; an outside click and a second shortcut
// each close it; the gallery's shortcut, pressed while the launcher holds the keyboard,
// closes it and the gallery's search takes the typing, and the other way round. Every wait is for a condition with
// a deadline; the
// program, the field and the clipboard owners are killed when the test ends.
#include <gtest/gtest.h>

#include <QPoint>
#include <QRect>
#include <QRegularExpression>

#include <memory>
#include <vector>

#include "tests/app_e2e/ProgramSession.h"
#include "tests/support/qt/ChildProcess.h"
#include "tests/support/qt/WaitUntil.h"

namespace tovra {
namespace {

using test::ChildProcess;
using test::runTool;
using test::waitUntil;
using test::windowShown;

const QString kLauncher = QStringLiteral("Tovra Quick Paste");
const QString kGallery = QStringLiteral("Tovra Gallery");

class LauncherEndToEnd : public test::ProgramSession {
protected:
    void SetUp() override {
        ProgramSession::SetUp();
        // The program traces when the launcher holds the keyboard and what its list answered.
        home.setVariable("TOVRA_LAUNCHER_TRACE", "1");
    }

    // Whether the program traced a painted launcher list with clips answering a query of
    // `query`'s length (the trace never names the text itself).
    bool launcherAnswered(const QString& query) {
        const QRegularExpression painted(
            QStringLiteral("^tovra-trace: launcher list \\d+ rows=[1-9]\\d* chars=%1$").arg(query.size()),
            QRegularExpression::MultilineOption);
        return painted.match(QString::fromUtf8(tovra->standardError())).hasMatch();
    }

    static void pressShortcut() { xdotool({"key", "--clearmodifiers", "shift+super+v"}); }

    // Opens the launcher and waits until it holds the keyboard, so typing reaches it.
    void openLauncher() {
        const qsizetype grabs = tovra->standardError().count("tovra-trace: launcher keyboard");
        pressShortcut();
        ASSERT_TRUE(waitUntil([] { return windowShown(kLauncher); }, kDeadline))
            << tovra->standardError().toStdString();
        ASSERT_TRUE(waitUntil([&] { return tovra->standardError().count("tovra-trace: launcher keyboard") > grabs; },
                              kDeadline))
            << "the launcher never held the keyboard: " << tovra->standardError().toStdString();
    }
};

TEST_F(LauncherEndToEnd, TypingNarrowsAndReturnPastesIntoTheFieldThatKeptTheFocus) {
    startProgram();
    startEditor();
    for (const char* text : {"apple pie", "banana split", "cherry tart"}) copy(text);

    openLauncher();
    EXPECT_TRUE(editorHasFocus()) << "the launcher took the X focus";

    // "cherry tart" is the newest and first row: only the narrowed list makes Return paste
    // "banana split".
    xdotool({"type", "--delay", "30", "banana"});
    ASSERT_TRUE(windowShown(kLauncher));
    xdotool({"key", "Return"});
    ASSERT_TRUE(editor->waitForLine([](const QString& line) { return line == "text banana split"; }))
        << "the field never received the paste: " << tovra->standardOutput().toStdString();
    EXPECT_FALSE(editor->hasLine([](const QString& line) { return line == "text b"; }))
        << "the typed query leaked into the field";
    EXPECT_TRUE(waitUntil([] { return !windowShown(kLauncher); }, kDeadline));

    // The keyboard is free again: typing reaches the field.
    xdotool({"type", "--delay", "30", "!"});
    ASSERT_TRUE(editor->waitForLine([](const QString& line) { return line == "text banana split!"; }))
        << "the keyboard stayed grabbed";
}

TEST_F(LauncherEndToEnd, AnOutsideClickAndASecondShortcutCloseIt) {
    startProgram();
    startEditor();
    copy("one");

    openLauncher();
    const QRect frame = test::visibleWindows(kLauncher).front().geometry;
    const QPoint outside = frame.left() > 20 ? QPoint(5, 5) : frame.bottomRight() + QPoint(5, 5);
    xdotool({"mousemove", "--sync", QString::number(outside.x()), QString::number(outside.y()), "click", "1"});
    ASSERT_TRUE(waitUntil([] { return !windowShown(kLauncher); }, kDeadline)) << "an outside click left it open";

    openLauncher();
    pressShortcut();
    ASSERT_TRUE(waitUntil([] { return !windowShown(kLauncher); }, kDeadline)) << "the second shortcut left it open";

    EXPECT_FALSE(tovra->finished());
}

TEST_F(LauncherEndToEnd, TheGalleryShortcutClosesItAndTheGallerySearchTakesTheTyping) {
    startProgram();
    startEditor();
    copy("quince jam");

    openLauncher();
    ASSERT_TRUE(waitUntil([&] { return launcherAnswered(""); }, kDeadline)) << "no painted list";
    xdotool({"type", "q"});
    ASSERT_TRUE(waitUntil([&] { return launcherAnswered("q"); }, kDeadline))
        << "the launcher's search never answered the typed key: " << tovra->standardError().toStdString();
    ASSERT_TRUE(editorHasFocus());

    xdotool({"key", "--clearmodifiers", "alt+super+v"});
    ASSERT_TRUE(waitUntil([] { return windowShown(kGallery); }, kDeadline))
        << "the gallery's shortcut did nothing while the launcher held the keyboard";
    EXPECT_TRUE(waitUntil([] { return !windowShown(kLauncher); }, kDeadline)) << "the launcher stayed open";
    EXPECT_TRUE(tovra->standardError().contains("tovra-trace: launcher closed"));

    // The gallery's search has the keyboard now: the clipboard says what landed in it.
    QByteArray searched;
    EXPECT_TRUE(test::typedTextLandsInField("quince", searched, kDeadline))
        << "the clipboard holds: " << searched.toStdString();
    EXPECT_FALSE(editor->hasLine([](const QString& line) { return line.startsWith("text "); }))
        << "the editor received the typing: " << editor->standardOutput().toStdString();
    EXPECT_TRUE(windowShown(kGallery));
    EXPECT_FALSE(tovra->finished());
}

TEST_F(LauncherEndToEnd, ItsShortcutPressedInsideTheGalleryClosesTheGalleryAndOpensIt) {
    startProgram();
    startEditor();
    copy("rhubarb crumble");

    xdotool({"key", "--clearmodifiers", "alt+super+v"});
    ASSERT_TRUE(waitUntil([] { return windowShown(kGallery); }, kDeadline)) << tovra->standardError().toStdString();
    // The gallery holds the keyboard once its search takes the typing.
    QByteArray searched;
    ASSERT_TRUE(test::typedTextLandsInField("rhubarb", searched, kDeadline))
        << "the clipboard holds: " << searched.toStdString();

    pressShortcut();
    ASSERT_TRUE(waitUntil([&] { return launcherAnswered(""); }, kDeadline))
        << "the launcher's shortcut did nothing while the gallery held the keyboard";
    EXPECT_TRUE(waitUntil([] { return !windowShown(kGallery); }, kDeadline)) << "the gallery stayed open";
    EXPECT_TRUE(windowShown(kLauncher));
    EXPECT_TRUE(editorHasFocus());
}

}  // namespace
}  // namespace tovra
