// A real drag under X11 (Xvfb with a window manager): a row of the library's list dragged onto
// another program's text field delivers the clip's primary representation, its text, read in
// the background when the drag began. The
// pointer is driven with xdotool from a worker thread, because the drag runs the toolkit's
// own loop on the main thread until the button is released.
#include <gtest/gtest.h>

#include <QDrag>
#include <QListView>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/support/qt/ChildProcess.h"
#include "tests/support/qt/WaitUntil.h"
#include "tests/ui_library/LibraryFixture.h"
#include "ui/library/LibraryClipModel.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::waitUntil;

constexpr std::chrono::milliseconds kDeadline{20000};

// Runs one xdotool command to its end (on the calling thread); its standard output.
QByteArray xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return process.readAllStandardOutput();
}

QString number(int value) { return QString::number(value); }

class LibraryDragX11Test : public test::LibraryTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        LibraryTest::SetUp();
    }
    void TearDown() override {
        if (pointer.joinable()) pointer.join();
        helper.reset();
        LibraryTest::TearDown();
    }

    // The helper program's own home and XDG folders.
    QProcessEnvironment helperEnvironment() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, folder] : {std::pair{"HOME", "home"}, {"XDG_CONFIG_HOME", "config"},
                                           {"XDG_DATA_HOME", "helper-data"}, {"XDG_CACHE_HOME", "cache"}}) {
            std::filesystem::create_directories(dir / folder);
            environment.insert(name, QString::fromStdString((dir / folder).string()));
        }
        return environment;
    }

    std::unique_ptr<ChildProcess> helper;
    std::thread pointer;
};

TEST_F(LibraryDragX11Test, ARowDraggedOntoAnotherProgramDeliversItsText) {
    storeText("older clip");
    storeText("dragged into another program");

    // The library, in list mode, at its smallest, in the top left corner.
    LibraryWindow& win = makeWindow();
    win.resize(win.minimumSizeHint());
    ASSERT_TRUE(test::settle(win.state().reloadAll()));
    win.state().setViewMode(LibraryViewMode::list);
    ASSERT_TRUE(waitUntil([&] { return win.windowHandle() && win.windowHandle()->isExposed(); }, kDeadline));
    xdotool({"windowmove", QString::number(win.winId()), "0", "0"});
    ASSERT_TRUE(waitUntil([&] { return win.frameGeometry().left() < 40 && win.frameGeometry().top() < 40; }, kDeadline))
        << "the library did not move to the corner: " << win.frameGeometry().x() << "," << win.frameGeometry().y();
    QListView& list = win.listView();
    ASSERT_EQ(list.model()->rowCount(), 2);
    const QModelIndex first = list.model()->index(0, 0);
    ASSERT_EQ(first.data().toString(), "dragged into another program");

    // The receiving program: one line edit beside the library, below it where there is room
    // (a press on the library raises it above anything it overlaps). Both fit small screens
    // (1366x768, 1280x800).
    helper = std::make_unique<ChildProcess>(QStringLiteral(TOVRA_HELPER_WINDOW),
                                            QStringList{"--class", "TovraDropTarget", "--title", "drop target"},
                                            helperEnvironment(), kDeadline);
    ASSERT_TRUE(helper->started());
    ASSERT_TRUE(helper->waitForLine([](const QString& line) { return line.startsWith("ready "); }));
    const QString windowID =
        QString::fromLatin1(xdotool({"search", "--sync", "--pid", QString::number(helper->pid())})).split('\n').value(0);
    ASSERT_FALSE(windowID.isEmpty()) << "the helper's window was not found";
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect frame = win.frameGeometry();
    const QPoint place = screen.bottom() - frame.bottom() >= 100 ? QPoint(200, frame.bottom() + 30)
                                                                  : QPoint(frame.right() + 10, 200);
    ASSERT_LE(place.x() + 400, screen.right()) << "no room beside the library";
    xdotool({"windowmove", windowID, number(place.x()), number(place.y())});
    xdotool({"windowraise", windowID});
    QPoint target;
    ASSERT_TRUE(waitUntil([&] {
        const QStringList lines = QString::fromLatin1(xdotool({"getwindowgeometry", "--shell", windowID})).split('\n');
        QMap<QString, int> values;
        for (const QString& line : lines) values[line.section('=', 0, 0)] = line.section('=', 1).toInt();
        target = QPoint(values.value("X") + values.value("WIDTH") / 2, values.value("Y") + values.value("HEIGHT") / 2);
        return std::abs(values.value("X") - place.x()) < 40 && std::abs(values.value("Y") - place.y()) < 60;
    }, kDeadline)) << "the helper's window did not move";

    // Where the row is on the screen once the window manager has placed the window.
    QPoint start;
    ASSERT_TRUE(waitUntil([&] {
        start = list.viewport()->mapToGlobal(list.visualRect(first).center());
        return frame.contains(start);
    }, kDeadline));

    // The drag reports when the other program accepts the drop.
    std::atomic<bool> accepted{false};
    std::atomic<bool> done{false};
    bool dragStarted = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, &list, [&] {
        QDrag* drag = list.findChild<QDrag*>();
        if (!drag || drag->property("watched").toBool()) return;
        drag->setProperty("watched", true);
        dragStarted = true;
        QObject::connect(drag, &QDrag::actionChanged, drag, [&](Qt::DropAction action) {
            accepted = action != Qt::IgnoreAction;
        });
    });
    watch.start();

    pointer = std::thread([&, start, target, windowID] {
        xdotool({"mousemove", number(start.x()), number(start.y()), "mousedown", "1"});
        // Past the drag distance, then over to the other program.
        for (int step = 1; step <= 8; ++step) {
            const QPoint at = start + (target - start) * step / 8;
            xdotool({"mousemove", number(at.x()), number(at.y())});
        }
        // Small moves inside the field (placed relative to its window, whatever frame the
        // window manager drew around it) until it accepts or the deadline passes, then drop.
        const auto until = std::chrono::steady_clock::now() + kDeadline;
        for (int wiggle = 0; !accepted && std::chrono::steady_clock::now() < until; ++wiggle) {
            xdotool({"mousemove", "--window", windowID, number(wiggle % 2 ? 202 : 198), "20"});
        }
        xdotool({"mouseup", "1"});
        done = true;
    });

    const bool delivered =
        helper->waitForLine([](const QString& line) { return line == "text dragged into another program"; });
    ASSERT_TRUE(waitUntil([&] { return done.load(); }, kDeadline));
    EXPECT_TRUE(dragStarted) << "no drag started from " << start.x() << "," << start.y();
    EXPECT_TRUE(accepted) << "the other program never accepted the drag at " << target.x() << "," << target.y();
    EXPECT_TRUE(delivered) << "the other program did not receive the clip's text: "
                           << helper->standardOutput().toStdString() << "\n" << helper->standardError().toStdString()
                           << " window " << windowID.toStdString();
}

}  // namespace
}  // namespace tovra
