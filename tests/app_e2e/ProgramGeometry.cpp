/*
 * Turns the geometry lines in the program's standard error into rectangles, and sends pointer
 * moves, clicks and keys through xdotool. Each query parses the output gathered so far from the
 * start and uses the last completed snapshot of a window, so no result is cached and a rectangle
 * may be outdated once the program traces again. The waiting calls repeat such a query until it
 * succeeds or the constructor's deadline passes; parts, find, items and moving look just once.
 */
#include "tests/app_e2e/ProgramGeometry.h"

#include <QRegularExpression>
#include <QStringList>

#include "tests/app_e2e/ProgramWindows.h"
#include "tests/support/qt/ChildProcess.h"
#include "tests/support/qt/WaitUntil.h"

namespace tovra::test {

std::map<QString, std::vector<TracedPart>> ProgramGeometry::snapshots() {
    static const QString prefix = QStringLiteral("tovra-trace: geometry ");
    // Kind, x, y, width, height, then the rest as the name, which may hold spaces or be empty.
    // Only x and y may be negative: "item -4 30 200 40 LibraryList 0" gives kind "item", QRect(-4,
    // 30, 200, 40) and name "LibraryList 0".
    static const QRegularExpression part(QStringLiteral(R"(^(\w+) (-?\d+) (-?\d+) (\d+) (\d+) (.*)$)"));
    std::map<QString, std::vector<TracedPart>> done;
    std::map<QString, std::vector<TracedPart>> open;
    QString current;
    for (const QString& line : QString::fromUtf8(program_.standardError()).split(QLatin1Char('\n'))) {
        if (!line.startsWith(prefix)) continue;
        const QString rest = line.mid(prefix.size());
        if (rest.startsWith(QLatin1String("begin "))) {
            current = rest.mid(6);
            // A new begin drops what an unfinished snapshot of the same window had collected.
            open[current].clear();
        } else if (rest.startsWith(QLatin1String("end "))) {
            const QString window = rest.mid(4);
            // Parts become visible to callers only here, so a snapshot still being written leaves
            // the previous complete one in force. A begin directly followed by an end yields an
            // empty list.
            done[window] = open[window];
            // With no current window, part lines outside a begin and end pair are ignored.
            current.clear();
        } else if (const QRegularExpressionMatch match = part.match(rest); match.hasMatch() && !current.isEmpty()) {
            open[current].push_back({match.captured(1),
                                     QRect(match.captured(2).toInt(), match.captured(3).toInt(), match.captured(4).toInt(),
                                           match.captured(5).toInt()),
                                     match.captured(6)});
        }
    }
    return done;
}

std::vector<TracedPart> ProgramGeometry::parts(const QString& window) {
    auto all = snapshots();
    const auto found = all.find(window);
    return found == all.end() ? std::vector<TracedPart>{} : found->second;
}

std::optional<TracedPart> ProgramGeometry::find(const QString& window, const QString& kind, const QString& name) {
    for (const TracedPart& traced : parts(window)) {
        if (traced.kind == kind && traced.name == name) return traced;
    }
    return std::nullopt;
}

std::optional<QRect> ProgramGeometry::waitFor(const QString& window, const QString& kind, const QString& name) {
    std::optional<QRect> rect;
    waitUntil(
        [&] {
            if (const auto traced = find(window, kind, name)) rect = traced->rect;
            return rect.has_value();
        },
        deadline_);
    return rect;
}

std::map<int, QRect> ProgramGeometry::items(const QString& window, const QString& view) {
    std::map<int, QRect> rows;
    // The space keeps view "List" from also matching the rows of "ListView". For view
    // "LibraryList", the name "LibraryList 3" leaves "3" as the row.
    const QString prefix = view + QLatin1Char(' ');
    for (const TracedPart& traced : parts(window)) {
        if (traced.kind == QLatin1String("item") && traced.name.startsWith(prefix)) {
            rows[traced.name.mid(prefix.size()).toInt()] = traced.rect;
        }
    }
    return rows;
}

bool ProgramGeometry::waitForItems(const QString& window, const QString& view,
                                   const std::function<bool(const std::map<int, QRect>&)>& condition) {
    return waitUntil([&] { return condition(items(window, view)); }, deadline_);
}

bool ProgramGeometry::waitUntilPlaced(const QString& window) {
    return waitUntil(
        [&] {
            // The trace and the X server's window list are both read anew in each round, since
            // either may change while the window settles. A window not traced yet counts as not
            // placed.
            const auto traced = find(window, QStringLiteral("window"), window);
            if (!traced) return false;
            for (const FoundWindow& shown : visibleWindows(window)) {
                if (shown.geometry == traced->rect) return true;
            }
            return false;
        },
        deadline_);
}

bool ProgramGeometry::moving(const QString& window, const QString& view) {
    for (const TracedPart& traced : parts(window)) {
        if (traced.kind == QLatin1String("moving") && traced.name == view) return true;
    }
    return false;
}

std::optional<QRect> ProgramGeometry::menuAction(const QString& text) {
    std::optional<QRect> rect;
    waitUntil(
        [&] {
            for (const auto& [window, traced] : snapshots()) {
                // Takes "menu" itself and names that go on after a space, but not a longer word
                // such as "menubar".
                if (window != QLatin1String("menu") && !window.startsWith(QLatin1String("menu "))) continue;
                for (const TracedPart& part : traced) {
                    // Drops the leading index: "1 Add to Collection" is compared as "Add to
                    // Collection". If several open menus have the text, the last one in map order
                    // wins.
                    if (part.kind == QLatin1String("action") && part.name.section(QLatin1Char(' '), 1) == text) rect = part.rect;
                }
            }
            return rect.has_value();
        },
        deadline_);
    return rect;
}

void pointAt(QPoint point) {
    // With --sync, xdotool returns only after the pointer has moved, so a following click lands at
    // the new place.
    runTool(QStringLiteral("xdotool"), {"mousemove", "--sync", QString::number(point.x()), QString::number(point.y())});
}

void clickAt(QPoint point, int button, const QString& modifier) {
    pointAt(point);
    // The modifier goes down after the move and up after the click, so it covers the click alone.
    if (!modifier.isEmpty()) runTool(QStringLiteral("xdotool"), {"keydown", modifier});
    runTool(QStringLiteral("xdotool"), {"click", QString::number(button)});
    if (!modifier.isEmpty()) runTool(QStringLiteral("xdotool"), {"keyup", modifier});
}

void typeText(const QString& text) { runTool(QStringLiteral("xdotool"), {"type", "--delay", "40", text}); }

void pressKeys(const QString& keys) {
    runTool(QStringLiteral("xdotool"), QStringList{"key", "--delay", "30"} + keys.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

}  // namespace tovra::test
