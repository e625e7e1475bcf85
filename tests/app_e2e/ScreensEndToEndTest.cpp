// The real program on two monitors of one X server (1366×768 on the left, the primary, beside
// 1920×1080): toasts, the launcher, the gallery and the pinned shelf show on the monitor of the
// window the user works in, wherever the pointer is, and Quick Look opens on the monitor of the
// launcher or the gallery it was opened from.
// Every wait is for a condition with a deadline; every program started here ends with the test.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "tests/app_e2e/ProgramSession.h"

namespace tovra {
namespace {

using test::runTool;
using test::waitUntil;
using test::windowShown;

const QString kLauncher = QStringLiteral("Tovra Quick Paste");
const QString kGallery = QStringLiteral("Tovra Gallery");
const QString kShelf = QStringLiteral("Tovra Pinned Shelf");

class ScreensEndToEnd : public test::ProgramSession {
protected:
    void SetUp() override {
        ProgramSession::SetUp();
        if (IsSkipped()) return;
        monitors = readMonitors();
        ASSERT_EQ(monitors.size(), 2u) << "the X server has no two monitors (TOVRA_X11_MONITORS)";
        left = monitors[0];
        right = monitors[1];
    }

    // The monitors as the X server has them, left to right.
    static std::vector<QRect> readMonitors() {
        static const QRegularExpression line(R"(^\s*\d+: \S+ (\d+)/\d+x(\d+)/\d+\+(\d+)\+(\d+))");
        std::vector<QRect> found;
        for (const QString& text : QString::fromUtf8(runTool("xrandr", {"--listmonitors"})).split('\n')) {
            const QRegularExpressionMatch match = line.match(text);
            if (match.hasMatch()) {
                found.emplace_back(match.captured(3).toInt(), match.captured(4).toInt(), match.captured(1).toInt(),
                                   match.captured(2).toInt());
            }
        }
        std::sort(found.begin(), found.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
        return found;
    }

    // The toast's window while it is on screen.
    static std::optional<QRect> toastFrame() {
        const auto shown = test::visibleWindows(QStringLiteral("Tovra toast"));
        if (shown.empty()) return std::nullopt;
        return shown.front().geometry;
    }
    // The Quick Look panel: our 600 × 480 window (it carries no title).
    static std::optional<QRect> quickLookFrame() {
        static const QRegularExpression line(
            QStringLiteral(R"re(^\s*(0x[0-9a-f]+) .*\("tovra" "Tovra"\)\s+600x480[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+))re"));
        for (const QString& text : QString::fromUtf8(runTool("xwininfo", {"-root", "-tree"})).split('\n')) {
            const QRegularExpressionMatch match = line.match(text);
            if (match.hasMatch() && runTool("xwininfo", {"-id", match.captured(1)}).contains("IsViewable")) {
                return QRect(match.captured(2).toInt(), match.captured(3).toInt(), 600, 480);
            }
        }
        return std::nullopt;
    }

    // The editor's window moved to `monitor`, in front with the X focus.
    void moveEditorTo(const QRect& monitor) {
        const QString id = QString::fromUtf8(runTool("xdotool", {"search", "--onlyvisible", "--name", "^editor$"}).trimmed());
        ASSERT_FALSE(id.isEmpty());
        const QPoint to = monitor.topLeft() + QPoint(200, 200);
        xdotool({"windowmove", id, QString::number(to.x()), QString::number(to.y())});
        xdotool({"windowactivate", id});
        // The window manager puts the frame there; the window lies within its decoration.
        static const QRegularExpression position(R"(Position: (-?\d+),(-?\d+))");
        ASSERT_TRUE(waitUntil(
            [&] {
                const QRegularExpressionMatch at =
                    position.match(QString::fromUtf8(runTool("xdotool", {"getwindowgeometry", id})));
                const QPoint placed(at.captured(1).toInt(), at.captured(2).toInt());
                return at.hasMatch() && (placed - to).manhattanLength() < 60 && editorHasFocus();
            },
            kDeadline))
            << runTool("xdotool", {"getwindowgeometry", id}).toStdString();
    }
    static void pointAt(const QRect& monitor) { test::pointAt(monitor.center()); }

    // Another program copies `text`: the toast comes up centred near the top of `monitor`.
    ::testing::AssertionResult copyToastsOn(const QByteArray& text, const QRect& monitor) {
        if (!waitUntil([] { return !toastFrame(); }, kDeadline)) return ::testing::AssertionFailure() << "a toast stayed";
        copy(text);
        std::optional<QRect> seen;
        const bool placed = waitUntil(
            [&] {
                const std::optional<QRect> now = toastFrame();
                if (now) seen = now;
                return now && monitor.contains(now->center()) && std::abs(now->center().x() - monitor.center().x()) <= 1;
            },
            kDeadline);
        if (placed) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the toast for \"" << text.toStdString() << "\" is at "
                                             << (seen ? QStringLiteral("%1,%2 %3x%4")
                                                            .arg(seen->x())
                                                            .arg(seen->y())
                                                            .arg(seen->width())
                                                            .arg(seen->height())
                                                            .toStdString()
                                                      : std::string("no place: none was seen"));
    }

    static bool quickLookOn(const QRect& monitor) {
        return waitUntil(
            [&] {
                const auto frame = quickLookFrame();
                return frame && monitor.contains(frame->center());
            },
            kDeadline);
    }

    std::vector<QRect> monitors;
    QRect left;
    QRect right;
};

// Copies made in a program on the right monitor toast there, with the pointer on the left;
// moved to the left monitor, the program's next copy toasts on the left, pointer on the right.
TEST_F(ScreensEndToEnd, ToastsShowOnTheMonitorOfTheWindowInFront) {
    startProgram();
    startEditor();
    moveEditorTo(right);
    pointAt(left);
    EXPECT_TRUE(copyToastsOn("copied on the right", right));
    EXPECT_TRUE(copyToastsOn("copied on the right again", right));

    moveEditorTo(left);
    pointAt(right);
    EXPECT_TRUE(copyToastsOn("copied on the left", left));
}

// The launcher, the gallery and the pinned shelf open on the monitor of the program in front,
// the right one here, whatever monitor the pointer rests on: Quick Look opened from the
// launcher or the gallery comes up beside it.
TEST_F(ScreensEndToEnd, SurfacesOpenOnTheMonitorOfTheWindowInFrontAndQuickLookBesideThem) {
    startProgram();
    startEditor();
    moveEditorTo(right);
    for (const char* text : {"first look", "second look"}) copy(text);

    pointAt(left);
    xdotool({"key", "--clearmodifiers", "alt+super+s"});
    ASSERT_TRUE(waitUntil([] { return windowShown(kShelf); }, kDeadline)) << tovra->standardError().toStdString();
    EXPECT_TRUE(right.contains(test::visibleWindows(kShelf).front().geometry.center()))
        << "the pinned shelf is not on the monitor of the window in front";
    xdotool({"key", "--clearmodifiers", "alt+super+s"});
    ASSERT_TRUE(waitUntil([] { return !windowShown(kShelf); }, kDeadline));

    const qsizetype opened = trace->mark();
    xdotool({"key", "--clearmodifiers", "shift+super+v"});
    ASSERT_TRUE(trace->waitForLine("launcher", [](const test::TraceLine& line) { return line.rest.startsWith("keyboard "); },
                                   opened))
        << "the launcher never held the keyboard: " << tovra->standardError().toStdString();
    ASSERT_TRUE(right.contains(test::visibleWindows(kLauncher).front().geometry.center()));
    xdotool({"key", "ctrl+y"});
    EXPECT_TRUE(quickLookOn(right)) << "Quick Look from the launcher is not on its monitor";
    xdotool({"key", "Escape"});
    ASSERT_TRUE(waitUntil([] { return !quickLookFrame(); }, kDeadline));
    xdotool({"key", "Escape"});
    ASSERT_TRUE(waitUntil([] { return !windowShown(kLauncher); }, kDeadline));

    xdotool({"key", "--clearmodifiers", "alt+super+v"});
    ASSERT_TRUE(waitUntil([] { return windowShown(kGallery); }, kDeadline)) << tovra->standardError().toStdString();
    std::optional<test::TracedPart> card;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const test::TracedPart& part : trace->controls("gallery")) {
                if (part.kind == QLatin1String("GalleryStrip") && part.name == QLatin1String("second look")) card = part;
            }
            return card.has_value();
        },
        kDeadline))
        << "no card in the gallery";
    ASSERT_TRUE(right.contains(card->rect.center())) << "the gallery is not on the right monitor";
    const qsizetype before = trace->mark();
    click(card->rect.center(), 3);
    ASSERT_TRUE(trace->waitForLine("geometry", [](const test::TraceLine& line) { return line.rest.startsWith("begin menu"); },
                                   before))
        << "the card's menu never came up";
    xdotool({"key", "--delay", "60", "Down", "Return"});  // "Quick Look", the first item
    EXPECT_TRUE(quickLookOn(right)) << "Quick Look from a gallery card is not on its monitor";
}

}  // namespace
}  // namespace tovra
