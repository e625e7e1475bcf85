/*
 * Asks the X server about windows, and sends it pointer and key input, by running xwininfo,
 * xdotool and xclip as child processes. The calls go through runTool, which blocks until the tool
 * has ended, so steps written one after another happen in that order. visibleWindows gives the
 * geometry that placedAsTraced compares with the program's own trace.
 */
#include "tests/app_e2e/ProgramWindows.h"

#include <QProcessEnvironment>
#include <QRegularExpression>

#include "tests/support/qt/ChildProcess.h"
#include "tests/support/qt/ProgramTrace.h"
#include "tests/support/qt/WaitUntil.h"

namespace tovra::test {

QByteArray runTool(const QString& program, const QStringList& arguments, std::chrono::milliseconds deadline) {
    ChildProcess tool(program, arguments, QProcessEnvironment::systemEnvironment(), deadline);
    // Empty output stands for a tool that did not start or did not end in time, so callers see it
    // as "nothing found". The exit status is not looked at.
    if (!tool.started() || !tool.waitForExit()) return {};
    return tool.standardOutput();
}

std::vector<FoundWindow> visibleWindows(const QString& name) {
    // Captures id, title, width, height and the last offset pair, which is the position on the
    // root window; the pair before it is relative to the parent and is skipped. A line ending in
    // "800x600+0+0  +10+20" becomes QRect(10, 20, 800, 600).
    static const QRegularExpression line(
        R"re(^\s*(0x[0-9a-f]+) "(.*)": \("tovra" "Tovra"\)\s+(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+))re");
    std::vector<FoundWindow> found;
    const QString tree = QString::fromUtf8(runTool("xwininfo", {"-root", "-tree"}));
    for (const QString& text : tree.split('\n')) {
        const QRegularExpressionMatch match = line.match(text);
        if (!match.hasMatch() || match.captured(2) != name) continue;
        const QString id = match.captured(1);
        // The tree lists unmapped windows too, so each match is asked for its map state. The title
        // is compared first to spare a process for every other window.
        if (!runTool("xwininfo", {"-id", id}).contains("IsViewable")) continue;
        found.push_back({id, QRect(match.captured(5).toInt(), match.captured(6).toInt(), match.captured(3).toInt(),
                                   match.captured(4).toInt())});
    }
    return found;
}

bool windowShown(const QString& name) { return !visibleWindows(name).empty(); }

bool typedTextLandsInField(const QByteArray& text, QByteArray& held, std::chrono::milliseconds deadline) {
    runTool("xdotool", {"type", "--delay", "20", QString::fromUtf8(text)});
    runTool("xdotool", {"key", "--delay", "20", "ctrl+a", "ctrl+c"});
    return waitUntil(
        [&] {
            // Written in every round, so after a timeout the caller can report what was there
            // instead.
            held = runTool("xclip", {"-o", "-selection", "clipboard"});
            return held == text;
        },
        deadline);
}

bool titleShown(const QString& pattern) {
    return !runTool("xdotool", {"search", "--onlyvisible", "--name", pattern}).trimmed().isEmpty();
}

bool placedAsTraced(ProgramTrace& trace, const QString& window, std::chrono::milliseconds deadline) {
    return waitUntil(
        [&] {
            const auto traced = trace.find(window, QStringLiteral("window"), window);
            if (!traced) return false;
            for (const FoundWindow& shown : visibleWindows(window)) {
                if (shown.geometry == traced->rect) return true;
            }
            return false;
        },
        deadline);
}

void pointAt(QPoint point) {
    // A synchronous move to where the pointer already is waits for a motion that never comes
    // (xdotool gives up after 15 s): such a move is no move at all.
    const QByteArray at = runTool(QStringLiteral("xdotool"), {"getmouselocation", "--shell"});
    // The newline ends the number, so 1 does not match "X=12".
    if (at.contains("X=" + QByteArray::number(point.x()) + '\n') && at.contains("Y=" + QByteArray::number(point.y()) + '\n')) {
        return;
    }
    runTool(QStringLiteral("xdotool"), {"mousemove", "--sync", QString::number(point.x()), QString::number(point.y())});
}

void clickAt(QPoint point, int button, const QString& modifier) {
    pointAt(point);
    // The modifier is held only around the click, after the pointer has arrived.
    if (!modifier.isEmpty()) runTool(QStringLiteral("xdotool"), {"keydown", modifier});
    runTool(QStringLiteral("xdotool"), {"click", QString::number(button)});
    if (!modifier.isEmpty()) runTool(QStringLiteral("xdotool"), {"keyup", modifier});
}

void typeText(const QString& text) { runTool(QStringLiteral("xdotool"), {"type", "--delay", "40", text}); }

void pressKeys(const QString& keys) {
    runTool(QStringLiteral("xdotool"), QStringList{"key", "--delay", "30"} + keys.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

}  // namespace tovra::test
