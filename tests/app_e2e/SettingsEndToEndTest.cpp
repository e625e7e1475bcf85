// The settings window of the real program on an X server, driven with the pointer: the
// Privacy tab's excluded apps are added and removed by clicking, and the program lives on.
// Controls are found in a picture of the window by their colours (the tab icons in the
// accent, the remove buttons in the danger red, the field in the text-field fill).
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QStyleHints>

#include <signal.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "tests/app_e2e/ProgramFixture.h"
#include "tests/app_e2e/ProgramWindows.h"
#include "tests/support/qt/ChildProcess.h"
#include "tests/support/qt/WaitUntil.h"

namespace tovra {
namespace {

using test::ChildProcess;
using test::runTool;
using test::titleShown;
using test::visibleWindows;
using test::waitUntil;
using test::windowShown;

// The colours the controls are found by (ui/chrome/Theme): the tab symbols are tinted with the
// yellow-green accent, the remove buttons with the danger red, and the text field is filled
// with the palette's base grey. Symbols are thin and smoothed, so they are matched by hue.
const QColor kFieldFill(28, 28, 30);

bool greenish(QRgb p) { return qGreen(p) > 100 && qGreen(p) >= qRed(p) && qGreen(p) - qBlue(p) > 40; }
bool reddish(QRgb p) { return qRed(p) > 150 && qRed(p) - qGreen(p) > 80 && qRed(p) - qBlue(p) > 80; }

bool near(QRgb pixel, const QColor& colour, int tolerance) {
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// The bounding boxes of the groups of matching pixels (8-connected), in reading order.
std::vector<QRect> blobs(const QImage& image, const std::function<bool(QRgb)>& matches, int minimumPixels = 12) {
    const int w = image.width();
    const int h = image.height();
    std::vector<char> seen(std::size_t(w) * std::size_t(h), 0);
    std::vector<QRect> found;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (seen[std::size_t(y) * w + x] || !matches(image.pixel(x, y))) continue;
            QRect box(x, y, 1, 1);
            int count = 0;
            std::vector<QPoint> stack{{x, y}};
            seen[std::size_t(y) * w + x] = 1;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                ++count;
                box = box.united(QRect(p, QSize(1, 1)));
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = p.x() + dx;
                        const int ny = p.y() + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[std::size_t(ny) * w + nx]) continue;
                        if (!matches(image.pixel(nx, ny))) continue;
                        seen[std::size_t(ny) * w + nx] = 1;
                        stack.push_back({nx, ny});
                    }
                }
            }
            if (count >= minimumPixels) found.push_back(box);
        }
    }
    std::sort(found.begin(), found.end(), [](const QRect& a, const QRect& b) {
        return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
    });
    return found;
}

class SettingsEndToEnd : public test::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        if (IsSkipped()) return;
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs the X server's pictures";
    }

    QRect settingsWindow() {
        const auto found = visibleWindows(QStringLiteral("Tovra Settings"));
        return found.empty() ? QRect() : found.front().geometry;
    }

    // The window as the screen shows it now.
    QImage picture(const QRect& window) {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, window.x(), window.y(), window.width(), window.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    void click(QPoint at) { test::clickAt(at); }

    // The remove buttons' symbols in the excluded list, top to bottom, in window coordinates.
    std::vector<QRect> removeButtons(const QRect& window) {
        return blobs(picture(window), reddish);
    }

    // The add field: the widest run of the text-field fill (150 points or more), with the rows
    // below it that repeat it.
    std::optional<QRect> addField(const QRect& window) {
        const QImage image = picture(window);
        std::optional<QRect> field;
        for (int y = 0; y < image.height(); ++y) {
            int start = 0;
            int longest = 0;
            for (int x = 0, run = 0; x < image.width(); ++x) {
                run = near(image.pixel(x, y), kFieldFill, 3) ? run + 1 : 0;
                if (run > longest) {
                    longest = run;
                    start = x - run + 1;
                }
            }
            if (longest < 150) continue;
            if (field && field->left() == start && field->width() == longest && field->bottom() == y - 1) {
                field->setBottom(y);
            } else if (!field || longest > field->width()) {
                field = QRect(start, y, longest, 1);
            }
        }
        return field;
    }

    // Starts the program, opens the settings from the first-run window (Ctrl+, in it) and
    // scrolls its Privacy tab to the end: the window's place and the exclusions' add field.
    void openPrivacyTab() {
        tovra = start();
        ASSERT_TRUE(waitUntil([&] { return capturing(*tovra); }, kDeadline)) << tovra->standardError().toStdString();
        // The first-run window takes the keyboard; Ctrl+, in it opens the settings.
        ASSERT_TRUE(waitUntil([] { return titleShown(QStringLiteral("^Welcome to Tovra$")); }, kDeadline));
        runTool("xdotool", {"search", "--onlyvisible", "--name", "^Welcome to Tovra$", "windowactivate", "--sync"});
        runTool("xdotool", {"key", "ctrl+comma"});
        ASSERT_TRUE(waitUntil([] { return windowShown(QStringLiteral("Tovra Settings")); }, kDeadline))
            << tovra->standardError().toStdString();
        window = settingsWindow();
        ASSERT_EQ(window.size(), QSize(560, 540));

        // The tab bar: a symbol in the accent's green per tab along the top (pieces of one symbol
        // joined; the current tab's is drawn paler and may not count); Privacy is the third from
        // the right.
        std::vector<QRect> tabs;
        ASSERT_TRUE(waitUntil(
            [&] {
                tabs.clear();
                for (const QRect& blob : blobs(picture(window), greenish, 4)) {
                    if (blob.bottom() >= 48) continue;
                    auto same = std::find_if(tabs.begin(), tabs.end(), [&](const QRect& tab) {
                        return std::abs(tab.center().x() - blob.center().x()) < 40;
                    });
                    if (same != tabs.end()) *same = same->united(blob);
                    else tabs.push_back(blob);
                }
                return tabs.size() == 4 || tabs.size() == 5;
            },
            kDeadline))
            << tabs.size() << " tab symbols";
        std::sort(tabs.begin(), tabs.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
        click(window.topLeft() + tabs[tabs.size() - 3].center() + QPoint(24, 0));

        // To the end of the tab, with the wheel over the form's margin (never over a picker).
        test::pointAt(QPoint(window.left() + 8, window.top() + 300));
        runTool("xdotool", {"click", "--repeat", "30", "--delay", "15", "5"});

        ASSERT_TRUE(waitUntil([&] { return (field = addField(window)).has_value(); }, kDeadline)) << "no add field";
    }

    QStringList storedExcludes() const {
        QSettings file(QString::fromStdString(home.settingsFile().string()), QSettings::IniFormat);
        const QVariant value = file.value(QStringLiteral("excludedBundleIDs"));
        return value.typeId() == QMetaType::QString ? QStringList{value.toString()} : value.toStringList();
    }

    std::unique_ptr<ChildProcess> tovra;
    QRect window;
    std::optional<QRect> field;
};

TEST_F(SettingsEndToEnd, ExcludedAppsAreAddedAndRemovedByClickingAndTheProgramLivesOn) {
    ASSERT_NO_FATAL_FAILURE(openPrivacyTab());
    EXPECT_TRUE(removeButtons(window).empty());

    // One added with Return in the field, one with the Add button beside it.
    click(window.topLeft() + field->center());
    runTool("xdotool", {"type", "--delay", "20", "org.example.Vault"});
    runTool("xdotool", {"key", "Return"});
    ASSERT_TRUE(waitUntil([&] { return removeButtons(window).size() == 1; }, kDeadline));
    ASSERT_TRUE(waitUntil([&] { return (field = addField(window)).has_value(); }, kDeadline));
    click(window.topLeft() + field->center());
    runTool("xdotool", {"type", "--delay", "20", "featherpad"});
    click(window.topLeft() + QPoint(field->right() + 30, field->center().y()));
    ASSERT_TRUE(waitUntil([&] { return storedExcludes() == QStringList{"org.example.Vault", "featherpad"}; }, kDeadline))
        << storedExcludes().join(',').toStdString();

    // Each removal clicks the top row's button; the rows below move up in place. The clicks
    // are two gestures, the second made once a double click's interval is over: a double
    // click there removes one app only.
    QElapsedTimer sinceClick;
    for (const QStringList& left : {QStringList{"featherpad"}, QStringList{}}) {
        std::vector<QRect> buttons;
        ASSERT_TRUE(waitUntil([&] { return (buttons = removeButtons(window)).size() == std::size_t(left.size() + 1); },
                              kDeadline));
        const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        ASSERT_TRUE(waitUntil([&] { return !sinceClick.isValid() || sinceClick.elapsed() > interval + 100; }, kDeadline));
        click(window.topLeft() + buttons.front().center());
        sinceClick.start();
        ASSERT_TRUE(waitUntil([&] { return storedExcludes() == left; }, kDeadline))
            << storedExcludes().join(',').toStdString();
        ASSERT_FALSE(tovra->finished()) << tovra->standardError().toStdString();
    }
    EXPECT_TRUE(waitUntil([&] { return removeButtons(window).empty(); }, kDeadline));

    ASSERT_EQ(::kill(static_cast<pid_t>(tovra->pid()), SIGTERM), 0);
    expectCleanExit(*tovra);
}

// An app ID pasted into the Privacy field with a no-break space after it (as a web page gives
// it) excludes that application by its real ID: a copy made while it is in front is not stored,
// and the program goes on storing other copies.
TEST_F(SettingsEndToEnd, AnAppIDPastedWithANoBreakSpaceExcludesThatApplication) {
    ASSERT_NO_FATAL_FAILURE(openPrivacyTab());
    std::vector<std::unique_ptr<ChildProcess>> owners;
    // Another program owns the clipboard with `text` (xclip, which says on standard error each
    // time it is asked for it) while the window in front is the one the copy comes from.
    const auto copy = [&](const QByteArray& text) -> ChildProcess& {
        owners.push_back(std::make_unique<ChildProcess>(
            QStringLiteral("xclip"), QStringList{"-selection", "clipboard", "-verbose", "-quiet"}, home.environment(),
            kDeadline));
        owners.back()->process().write(text);
        owners.back()->process().closeWriteChannel();
        return *owners.back();
    };
    const auto saves = [&] { return tovra->standardOutput().count("toast: Saved to Tovra"); };

    copy("Vaultapp\u00A0");
    click(window.topLeft() + field->center());
    runTool("xdotool", {"key", "ctrl+v", "Return"});
    ASSERT_TRUE(waitUntil([&] { return storedExcludes() == QStringList{"Vaultapp"}; }, kDeadline))
        << storedExcludes().join(',').toStdString();

    // The application in front, by its window class: first the excluded one, then another.
    const auto inFront = [&](const QString& windowClass) {
        auto helper = std::make_unique<ChildProcess>(TOVRA_HELPER_WINDOW, QStringList{"--class", windowClass, "--title", windowClass},
                                                     home.environment(), kDeadline);
        EXPECT_TRUE(helper->waitForLine([](const QString& line) { return line.startsWith("ready "); }));
        const QByteArray pid = QByteArray::number(helper->pid());
        EXPECT_TRUE(waitUntil([&] { return runTool("xdotool", {"getactivewindow", "getwindowpid"}).trimmed() == pid; },
                              kDeadline))
            << windowClass.toStdString() << " never came to the front";
        owners.push_back(std::move(helper));
    };
    inFront(QStringLiteral("Vaultapp"));
    const qsizetype before = saves();
    ChildProcess& excluded = copy("typed in the vault app");
    // The program has read the copy once xclip was asked for it.
    ASSERT_TRUE(waitUntil([&] { return excluded.standardError().contains("request number 2"); }, kDeadline))
        << "the program never read the copy";
    inFront(QStringLiteral("Othereditor"));
    copy("typed in another editor");
    ASSERT_TRUE(waitUntil([&] { return saves() > before; }, kDeadline)) << tovra->standardOutput().toStdString();
    EXPECT_EQ(saves(), before + 1) << "the copy made in the excluded application was stored";

    ASSERT_EQ(::kill(static_cast<pid_t>(tovra->pid()), SIGTERM), 0);
    expectCleanExit(*tovra);
}

}  // namespace
}  // namespace tovra
