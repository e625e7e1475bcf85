// The real program's launcher over another process's focused text field: Shift+Super+V opens
// it while the field keeps the X focus and its own search field looks focused, typing narrows
// the list (also typing that follows the shortcut at once, for the gallery as well), Return
// pastes the chosen clip into the field and the keyboard is free again; an outside click
// (also one in another program over a covered Tovra window) and a second shortcut each close
// it; after a context menu closes the typing still reaches it; a paste-recent shortcut pressed
// inside it pastes the recent clip, not a row; the gallery's shortcut, pressed while the
// launcher holds the keyboard, closes it and the gallery's search takes the typing, and the
// other way round. Every wait is for a condition with a deadline;
// the program, the field and the clipboard owners are killed when the test ends.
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
    // Whether the program traced a painted launcher list with clips answering a query of
    // `query`'s length (the trace never names the text itself).
    bool launcherAnswered(const QString& query) {
        return trace->count("launcher", [&](const test::TraceLine& line) {
            return line.words().value(0) == "list" && line.value("rows").toInt() > 0 &&
                   line.value("chars") == QString::number(query.size());
        }) > 0;
    }

    static void pressShortcut() { xdotool({"key", "--clearmodifiers", "shift+super+v"}); }

    // Opens the launcher and waits until it holds the keyboard, so typing reaches it.
    void openLauncher() {
        const qsizetype opened = trace->mark();
        pressShortcut();
        ASSERT_TRUE(waitUntil([] { return windowShown(kLauncher); }, kDeadline))
            << tovra->standardError().toStdString();
        ASSERT_TRUE(trace->waitForLine("launcher", [](const test::TraceLine& line) { return line.rest.startsWith("keyboard "); },
                                       opened))
            << "the launcher never held the keyboard: " << tovra->standardError().toStdString();
    }

    // How often the program traced that the focused widget is a text field of `window`: the
    // field shows its text cursor from then on.
    qsizetype fieldFocusings(const QString& window) {
        return trace->count("focus", [&](const test::TraceLine& line) { return line.rest == window + ": QLineEdit"; });
    }

    // A window's place on the screen, as the X server has it.
    static QRect windowGeometry(const QString& id) {
        const QString info = QString::fromUtf8(runTool("xwininfo", {"-id", id}));
        static const QRegularExpression number(R"((?:Absolute upper-left X|Absolute upper-left Y|Width|Height):\s+(-?\d+))");
        std::vector<int> values;
        for (auto it = number.globalMatch(info); it.hasNext();) values.push_back(it.next().captured(1).toInt());
        return values.size() == 4 ? QRect(values[0], values[1], values[2], values[3]) : QRect();
    }

    // Where the program last traced the focus: "<window title>: <class>", or "none".
    QString lastFocus() { return trace->focus(); }

    bool editorReceivedText() {
        return editor->hasLine([](const QString& line) { return line.startsWith("text "); });
    }
};

TEST_F(LauncherEndToEnd, TypingNarrowsAndReturnPastesIntoTheFieldThatKeptTheFocus) {
    startProgram();
    startEditor();
    for (const char* text : {"apple pie", "banana split", "cherry tart"}) copy(text);

    openLauncher();
    EXPECT_TRUE(editorHasFocus()) << "the launcher took the X focus";
    // Its search field looks focused: typing goes there.
    EXPECT_TRUE(waitUntil([&] { return fieldFocusings(kLauncher) > 0; }, kDeadline))
        << tovra->standardError().toStdString();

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

// Typed right after the shortcut, before the panel is even built (each is opened for the
// first time here), the keys reach its search whole and in order; none lands in the field of
// the program in front, which keeps the X focus and so stays the paste target.
TEST_F(LauncherEndToEnd, KeysTypedRightAfterTheLauncherOrGalleryShortcutReachItsSearch) {
    startProgram();
    startEditor();
    for (const char* text : {"serve dinner", "server log", "reserves"}) copy(text);

    xdotool({"key", "--clearmodifiers", "shift+super+v", "type", "--delay", "30", "server"});
    // Only "server" typed whole and in order lists "server log" first, with six characters.
    EXPECT_TRUE(waitUntil([&] { return launcherAnswered("server"); }, kDeadline))
        << "the launcher's search never held the six letters: " << tovra->standardError().toStdString();
    EXPECT_FALSE(editorReceivedText()) << "keys landed in the editor: " << editor->standardOutput().toStdString();
    EXPECT_TRUE(editorHasFocus());
    xdotool({"key", "Return"});
    ASSERT_TRUE(editor->waitForLine([](const QString& line) { return line == "text server log"; }))
        << "the editor holds: " << editor->standardOutput().toStdString();
    ASSERT_TRUE(waitUntil([] { return !windowShown(kLauncher); }, kDeadline));

    const qsizetype editorLines = editor->standardOutput().count("text ");
    xdotool({"key", "--clearmodifiers", "alt+super+v", "type", "--delay", "30", "server"});
    ASSERT_TRUE(waitUntil([] { return windowShown(kGallery); }, kDeadline)) << tovra->standardError().toStdString();
    // What the gallery's search holds, read through the clipboard.
    xdotool({"key", "--delay", "20", "ctrl+a", "ctrl+c"});
    QByteArray searched;
    EXPECT_TRUE(waitUntil([&] { return (searched = runTool("xclip", {"-o", "-selection", "clipboard"})) == "server"; },
                          kDeadline))
        << "the gallery's search holds \"" << searched.toStdString() << "\"";
    EXPECT_EQ(editor->standardOutput().count("text "), editorLines)
        << "keys landed in the editor: " << editor->standardOutput().toStdString();
    EXPECT_TRUE(editorHasFocus());

    // From the open gallery straight to the launcher, the keys sent in one burst: the gallery
    // lets go of the keyboard on the way, and none of them reaches the program in front (those
    // that came before the shortcut was handled were the gallery's).
    xdotool({"key", "--clearmodifiers", "--delay", "0", "shift+super+v", "r", "e", "s", "e", "r", "v", "e", "s"});
    EXPECT_TRUE(waitUntil([&] { return windowShown(kLauncher) && !windowShown(kGallery); }, kDeadline))
        << tovra->standardError().toStdString();
    xdotool({"key", "Escape"});
    ASSERT_TRUE(waitUntil([] { return !windowShown(kLauncher); }, kDeadline));
    // The editor's field holds what was pasted into it and nothing typed since.
    xdotool({"type", "--delay", "30", "!"});
    EXPECT_TRUE(editor->waitForLine([](const QString& line) { return line.endsWith("!"); }));
    EXPECT_TRUE(editor->hasLine([](const QString& line) { return line == "text server log!"; }))
        << "keys landed in the editor: " << editor->standardOutput().toStdString();
}

TEST_F(LauncherEndToEnd, AnOutsideClickAndASecondShortcutCloseIt) {
    startProgram();
    startEditor();
    copy("one");

    openLauncher();
    const QRect frame = test::visibleWindows(kLauncher).front().geometry;
    click(frame.left() > 20 ? QPoint(5, 5) : frame.bottomRight() + QPoint(5, 5));
    ASSERT_TRUE(waitUntil([] { return !windowShown(kLauncher); }, kDeadline)) << "an outside click left it open";

    openLauncher();
    pressShortcut();
    ASSERT_TRUE(waitUntil([] { return !windowShown(kLauncher); }, kDeadline)) << "the second shortcut left it open";

    EXPECT_FALSE(tovra->finished());
}

TEST_F(LauncherEndToEnd, AClickInAnotherProgramOverACoveredTovraWindowClosesIt) {
    startProgram();
    startEditor();
    copy("one");

    // Ctrl+, in the launcher opens the settings window; moved to the top left corner, a click
    // in it closes the launcher.
    openLauncher();
    xdotool({"key", "--clearmodifiers", "ctrl+comma"});
    ASSERT_TRUE(waitUntil([] { return windowShown("Tovra Settings"); }, kDeadline)) << tovra->standardError().toStdString();
    const QString settingsId = test::visibleWindows("Tovra Settings").front().id;
    xdotool({"windowmove", settingsId, "0", "0"});
    const QPoint spot(40, 60);
    ASSERT_TRUE(waitUntil([&] { return windowGeometry(settingsId).contains(spot); }, kDeadline));
    click(spot);
    ASSERT_TRUE(waitUntil([] { return !windowShown(kLauncher); }, kDeadline)) << "a click in the settings left it open";

    // The editor comes over the settings window there.
    const QString editorId = QString::fromUtf8(runTool("xdotool", {"search", "--onlyvisible", "--name", "^editor$"}).trimmed());
    ASSERT_FALSE(editorId.isEmpty());
    xdotool({"windowactivate", editorId});
    xdotool({"windowmove", editorId, "0", "0"});
    xdotool({"windowsize", editorId, "300", "200"});
    ASSERT_TRUE(waitUntil([&] { return editorHasFocus() && windowGeometry(editorId).contains(spot); }, kDeadline));

    // The pointer comes from elsewhere: a click where it stood when the launcher opened, soon
    // after, would be taken for the second click of the one that opened it.
    xdotool({"mousemove", "600", "400"});
    openLauncher();
    ASSERT_FALSE(test::visibleWindows(kLauncher).front().geometry.contains(spot));
    ASSERT_TRUE(windowShown("Tovra Settings"));
    click(spot);
    EXPECT_TRUE(waitUntil([] { return !windowShown(kLauncher); }, kDeadline))
        << "the covered settings window made the click count as one in Tovra";
    EXPECT_TRUE(windowShown("Tovra Settings"));
}

TEST_F(LauncherEndToEnd, TypingStillReachesItAfterAContextMenuInsideItCloses) {
    startProgram();
    startEditor();
    copy("kiwi tart");

    openLauncher();
    ASSERT_TRUE(waitUntil([&] { return launcherAnswered(""); }, kDeadline)) << "no painted list";
    // The search field's own menu, opened from the keyboard (no click gives the launcher the
    // X focus) and closed with Escape.
    xdotool({"key", "Menu"});
    ASSERT_TRUE(waitUntil([] { return windowShown("Tovra"); }, kDeadline)) << "no menu";
    xdotool({"key", "Escape"});
    ASSERT_TRUE(waitUntil([] { return !windowShown("Tovra"); }, kDeadline)) << "the menu stayed";
    ASSERT_TRUE(windowShown(kLauncher)) << "Escape reached the launcher, not the menu";
    EXPECT_TRUE(editorHasFocus());

    // The typing reaches the launcher's search, not the editor.
    xdotool({"type", "--delay", "30", "kiwi"});
    EXPECT_TRUE(waitUntil([&] { return launcherAnswered("kiwi"); }, kDeadline))
        << "the launcher's search never answered the typing: " << tovra->standardError().toStdString();
    EXPECT_FALSE(editorReceivedText()) << "the editor received the typing: " << editor->standardOutput().toStdString();
    EXPECT_TRUE(windowShown(kLauncher));
    // And it looks focused: the latest focus the program traced is its field.
    EXPECT_EQ(lastFocus(), "Tovra Quick Paste: QLineEdit") << tovra->standardError().toStdString();
}

TEST_F(LauncherEndToEnd, APasteRecentShortcutInsideItPastesTheRecentClipNotARow) {
    startProgram();
    startEditor();
    for (const char* text : {"first copied", "second copied", "third copied"}) copy(text);

    openLauncher();
    ASSERT_TRUE(waitUntil([&] { return launcherAnswered(""); }, kDeadline)) << "no painted list";
    // Ctrl+Super+2 pastes the third newest clip (Ctrl+2 alone would paste the second row).
    xdotool({"key", "--clearmodifiers", "ctrl+super+2"});
    EXPECT_TRUE(editor->waitForLine([](const QString& line) { return line.startsWith("text "); }))
        << "nothing was pasted: " << tovra->standardOutput().toStdString();
    EXPECT_TRUE(editor->hasLine([](const QString& line) { return line == "text first copied"; }))
        << "the editor holds: " << editor->standardOutput().toStdString();
    EXPECT_TRUE(waitUntil([] { return !windowShown(kLauncher); }, kDeadline)) << "the launcher stayed open";
    EXPECT_TRUE(editorHasFocus());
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
    EXPECT_GT(trace->count("launcher", [](const test::TraceLine& line) { return line.rest.startsWith("closed "); }), 0);

    // The gallery's search has the keyboard now, and looks it: the clipboard says what landed in it.
    EXPECT_TRUE(waitUntil([&] { return fieldFocusings(kGallery) > 0; }, kDeadline))
        << tovra->standardError().toStdString();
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
