// The tray's popover in the real program, by hand: opened from the tray icon under trayer,
// its rows, menus, header, pills and footer clicked and right-clicked with xdotool while
// another program (the helper editor) is the paste target, copies made by xclip landing in
// between, and the result checked where a user sees it: the editor's text, the clipboard, the
// vault and the windows on screen. Reduce Motion is on (through GSettings), so every row is
// at its place when it is clicked.
//
// Where each control is comes from a twin: the same popover built in this process over a
// controller on fakes holding the same clips and in the same state. Both lay out with the
// same code and fonts, so the twin's geometry is the program's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QRegularExpression>
#include <QScrollBar>

#include <signal.h>

#include <fstream>

#include "platform/fake/FakeAccessibilityPreferences.h"
#include "platform/fake/FakeWindowSystem.h"
#include "tests/app_e2e/ScreenGrab.h"
#include "tests/app_e2e/TrayProgramFixture.h"
#include "tests/controller/ControllerHarness.h"
#include "ui/chrome/Theme.h"
#include "ui/popover/CategoryPills.h"
#include "ui/popover/ClipListView.h"
#include "ui/popover/MenuSections.h"
#include "ui/popover/RowThumbnail.h"
#include "ui/popover/SearchField.h"
#include "ui/popover/SymbolButton.h"
#include "ui/popover/TovraMenuView.h"

namespace tovra {
namespace {

using MenuPresenter::FooterAction;
using test::ChildProcess;
using test::FoundWindow;
using test::waitUntil;

// The program's popover laid out again in this process (see the file comment).
class PopoverTwin {
public:
    PopoverTwin() {
        Theme::applyTo(*qApp);
        preferences.setReduceMotion(true);
        controller = harness.make();
        test::ControllerHarness::unlock(*controller);
        reopen();
    }

    // A new popover, as each click on the tray icon builds one.
    void reopen() {
        view.reset();
        view = std::make_unique<TovraMenuView>(
            MenuViewServices{*controller, preferences, windowSystem, harness.clock}, PopoverActions{});
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->show();
        settle();
    }

    void copy(const std::string& text) {
        harness.copyAndWaitForToast(text);
        settle();
    }
    void lock() {
        controller->lock();
        settle();
    }
    void unlock() {
        test::ControllerHarness::unlock(*controller);
        settle();
    }
    void search(const QString& text) {
        view->setSearchText(text);
        settle();
    }
    void choose(std::optional<SmartCategory> category) {
        view->selectCategory(category);
        settle();
    }

    // Screen points of the controls, for the program's popover window at `popover`.
    QPoint at(const QRect& popover, const QWidget* widget, QPoint local) const {
        return popover.topLeft() + widget->mapTo(view.get(), local);
    }
    QPoint centre(const QRect& popover, const QWidget* widget) const {
        return at(popover, widget, widget->rect().center());
    }
    // A point on the text of the row at `index` (of the rows in view), inside the list's view.
    QPoint row(const QRect& popover, std::size_t index) const {
        const ClipRowView* target = rows().at(index);
        const QRect shown = target->geometry().intersected(view->list()->viewport()->rect());
        const QPoint onText(target->x() + 80, shown.center().y());
        return popover.topLeft() + view->list()->viewport()->mapTo(view.get(), onText);
    }
    QPoint pill(const QRect& popover, const QString& id) const { return centre(popover, view->pills()->button(id)); }
    QPoint hoverButton(const QRect& popover, std::size_t index, std::size_t button) const {
        return centre(popover, rows().at(index)->hoverButtons().at(button));
    }
    QPoint footer(const QRect& popover, FooterAction action) const {
        return centre(popover, view->footer()->button(action));
    }
    // The middle of the thumbnail of the row at `index`.
    QPoint thumbnail(const QRect& popover, std::size_t index) const {
        return centre(popover, rows().at(index)->findChild<RowThumbnail*>());
    }
    std::vector<ClipRowView*> rows() const { return view->list()->visibleRows(); }
    std::string preview(std::size_t index) const { return rows().at(index)->clip().preview; }
    int height() const { return view->height(); }
    // Flips the favourite flag of the clip shown as `preview` (favourites come first).
    void togglePin(const std::string& preview) {
        bool pinned = false;
        for (const Clip& clip : controller->recentClips()) {
            if (clip.preview == preview) {
                pinned = clip.pinned;
                controller->togglePin(clip);
            }
        }
        EXPECT_TRUE(test::waitFor([&] {
            const auto& recent = controller->recentClips();
            return std::any_of(recent.begin(), recent.end(),
                               [&](const Clip& c) { return c.preview == preview && c.pinned != pinned; });
        }));
        settle();
    }
    void remove(const std::string& preview) {
        for (const Clip& clip : controller->recentClips()) {
            if (clip.preview == preview) controller->deleteClip(clip);
        }
        EXPECT_TRUE(test::waitFor([&] {
            const auto& recent = controller->recentClips();
            return std::none_of(recent.begin(), recent.end(), [&](const Clip& c) { return c.preview == preview; });
        }));
        settle();
    }

    test::ControllerHarness harness;
    FakeAccessibilityPreferences preferences;
    FakeWindowSystem windowSystem{false};
    std::unique_ptr<ClipboardController> controller;
    std::unique_ptr<TovraMenuView> view;

private:
    void settle() {
        EXPECT_TRUE(test::waitFor([&] { return !view->isReloading(); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        view->adjustSize();
    }
};

class PopoverProgramTest : public test::TrayProgramFixture {
protected:
    void SetUp() override {
        TrayProgramFixture::SetUp();
        if (IsSkipped()) return;
        home.writeSettings(test::kOnboarded);
        // The desktop asks for reduced motion: GNOME's animations setting, read through GSettings.
        const auto keyfile = home.root() / "config" / "glib-2.0" / "settings" / "keyfile";
        std::filesystem::create_directories(keyfile.parent_path());
        std::ofstream(keyfile) << "[org/gnome/desktop/interface]\nenable-animations=false\n";
        home.setVariable("GSETTINGS_BACKEND", "keyfile");
        startTrayHost(trayEdge);
    }

    // The helper editor in front: the paste target when the popover opens.
    void startEditor() { editor = ProgramFixture::startEditor(); }

    // The editor in front and the program capturing, with "row 1" to "row 9" copied; null
    // when the editor never came.
    std::unique_ptr<ChildProcess> startWithNineRows() {
        startEditor();
        if (HasFatalFailure()) return nullptr;
        auto tovra = startCapturing();
        std::vector<std::string> texts;
        for (int i = 1; i <= 9; ++i) texts.push_back("row " + std::to_string(i));
        copyAll(*tovra, texts);
        return tovra;
    }

    // Copies each text in the program and in the twin, oldest first.
    void copyAll(ChildProcess& tovra, const std::vector<std::string>& texts) {
        for (const std::string& text : texts) {
            copyAndWaitForSave(tovra, QByteArray::fromStdString(text));
            twin.copy(text);
        }
    }

    // Opens a new popover from the tray icon (closing the one up first) and gives its
    // window's place.
    QRect open() {
        if (TrayProgramFixture::popover()) {
            keys({"Escape"});
            EXPECT_TRUE(waitUntil([] { return !TrayProgramFixture::popover(); }, kDeadline)) << "Escape closes it";
        }
        const std::optional<FoundWindow> shown = openPopover();
        EXPECT_TRUE(shown.has_value()) << "the tray icon opened no popover";
        twin.reopen();
        return shown ? shown->geometry : QRect();
    }

    // The editor's text grows by `pasted` (from what it held last).
    ::testing::AssertionResult editorReceives(const std::string& pasted) {
        const QString line = QStringLiteral("text ") + editorText + QString::fromStdString(pasted);
        const bool received = editor->waitForLine([&](const QString& seen) { return seen == line; });
        for (const QString& seen : QString::fromUtf8(editor->standardOutput()).split('\n')) {
            if (seen.startsWith(QStringLiteral("text "))) editorText = seen.mid(5);
        }
        if (received) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the editor holds \"" << editorText.toStdString() << "\", not \""
                                             << line.mid(5).toStdString() << "\"";
    }

    bool clipboardHolds(const std::string& text) {
        return waitUntil([&] { return clipboardText() == QByteArray::fromStdString(text); }, kDeadline);
    }

    bool pinned(const std::string& preview) {
        const auto clip = storedClip(preview);
        return clip && clip->pinned;
    }

    bool gone(const std::string& preview) {
        return waitUntil([&] { return !storedClip(preview).has_value(); }, kDeadline);
    }

    // Right-clicks the row and waits until the program traces its menu: a busy program (a
    // copy it is storing) can be slower to show it than the keys that follow.
    void rightClickRow(ChildProcess& tovra, const QRect& popover, std::size_t index) {
        test::ProgramTrace trace(tovra, kDeadline);
        const qsizetype before = trace.mark();
        click(twin.row(popover, index), 3);
        EXPECT_TRUE(trace.waitForLine("geometry", [](const test::TraceLine& line) { return line.rest.startsWith("begin menu"); },
                                      before))
            << "no menu came up";
    }

    // The two rows' trailing parts (where a hovered row shows its highlight and buttons) are
    // alike on screen: one line through the middle of what shows of each (false when the
    // screen cannot be read).
    bool rowsLookAlike(const QRect& popover, std::size_t a, std::size_t b) {
        const QImage screen = test::grabScreen();
        const auto trailing = [&](std::size_t index) {
            const int left = twin.hoverButton(popover, index, 0).x() - 16;
            const int right = twin.hoverButton(popover, index, 2).x() + 16;
            return screen.copy(QRect(left, twin.row(popover, index).y(), right - left, 1));
        };
        return !screen.isNull() && trailing(a) == trailing(b);
    }

    // The colour on screen at `at`, from a picture of the whole screen.
    QColor screenColour(QPoint at) {
        const QString picture = QString::fromStdString((home.root() / "screen.png").string());
        test::runTool("scrot", {"--overwrite", picture});
        const QImage screen(picture);
        return screen.valid(at) ? screen.pixelColor(at) : QColor();
    }

    // The popover is on screen and `height` high.
    static bool heightIs(int height) {
        const auto shown = TrayProgramFixture::popover();
        return shown && shown->geometry.height() == height;
    }

    void quit(ChildProcess& tovra) {
        ASSERT_EQ(::kill(static_cast<pid_t>(tovra.pid()), SIGTERM), 0);
        expectCleanExit(tovra);
    }

    PopoverTwin twin;
    std::unique_ptr<ChildProcess> editor;
    QString editorText;  // what the editor's field held last
    QString trayEdge = QStringLiteral("top");  // where trayer puts the tray
};

// The tray at the bottom of the screen, as on many desktops.
class BottomTrayPopoverTest : public PopoverProgramTest {
protected:
    void SetUp() override {
        trayEdge = QStringLiteral("bottom");
        PopoverProgramTest::SetUp();
    }

    // Whether the popover's search field holds `text`, read through the clipboard (Ctrl+A,
    // Ctrl+C in the field).
    ::testing::AssertionResult searchHolds(const std::string& text) {
        keys({"ctrl+a", "ctrl+c"});
        if (clipboardHolds(text)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the keys did not reach the search; the clipboard holds \""
                                             << clipboardText().toStdString() << "\"";
    }
};

// A row's menu chooses the clip it was opened on, even when a copy lands while it is open
// and the row it was opened on is handed another clip.
TEST_F(PopoverProgramTest, ARowsMenuActsOnTheRightClickedClipWhileCopiesLand) {
    auto tovra = startCapturing();
    std::vector<std::string> texts;
    for (int i = 1; i <= 9; ++i) texts.push_back("clip number " + std::to_string(i));
    copyAll(*tovra, texts);

    // The last row in view: a newcomer on top pushes its clip out of view.
    QRect popover = open();
    std::size_t last = twin.rows().size() - 1;
    const std::string copied = twin.preview(last);
    rightClickRow(*tovra, popover, last);
    copyAndWaitForSave(*tovra, "landed while the menu was open");
    twin.copy("landed while the menu was open");
    keys({"Down", "Down", "Return"});  // Copy
    EXPECT_TRUE(clipboardHolds(copied)) << "the clipboard holds " << clipboardText().toStdString();

    popover = open();
    last = twin.rows().size() - 1;
    const std::string deleted = twin.preview(last);
    rightClickRow(*tovra, popover, last);
    copyAndWaitForSave(*tovra, "another one landed");
    twin.copy("another one landed");
    keys({"Up", "Return"});  // Delete, the last item
    EXPECT_TRUE(gone(deleted)) << deleted;
    EXPECT_TRUE(storedClip("landed while the menu was open").has_value());
    EXPECT_TRUE(storedClip("another one landed").has_value());
    EXPECT_EQ(clipCount(), 10);
    quit(*tovra);
}

// Unlocking from the popover's locked view grows the window to the whole list and the
// footer: the last row and the footer's buttons are there to click.
TEST_F(PopoverProgramTest, AfterUnlockingFromThePopoverEveryRowAndTheFooterAreThere) {
    auto tovra = startWithNineRows();
    ASSERT_TRUE(tovra);

    QRect popover = open();
    const int unlockedHeight = twin.height();
    EXPECT_EQ(popover.height(), unlockedHeight);
    click(twin.footer(popover, FooterAction::lock));
    twin.lock();
    ASSERT_TRUE(waitUntil([&] { return heightIs(twin.height()); }, kDeadline))
        << "the locked popover is " << twin.height() << " high";

    // Closed and opened again while locked: the popover is built locked.
    popover = open();
    EXPECT_EQ(popover.height(), twin.height());
    click(twin.centre(popover, twin.view->lockedView()->unlockButton()));
    twin.unlock();
    ASSERT_TRUE(waitUntil([&] { return heightIs(unlockedHeight); }, kDeadline))
        << "the unlocked popover is " << unlockedHeight << " high";
    popover = TrayProgramFixture::popover()->geometry;

    // The window's shape is the whole window, not the locked one's.
    const QByteArray shape = test::runTool("xwininfo", {"-shape", "-id", TrayProgramFixture::popover()->id});
    EXPECT_TRUE(shape.contains(QByteArray("Window shape extents:  ") + QByteArray::number(popover.width()) + "x" +
                               QByteArray::number(popover.height()) + "+0+0"))
        << shape.toStdString();

    // The footer's gear opens the settings and leaves the popover open.
    click(twin.footer(popover, FooterAction::settings));
    EXPECT_TRUE(waitUntil([] { return test::windowShown("Tovra Settings"); }, kDeadline)) << "the gear is not there";
    EXPECT_TRUE(TrayProgramFixture::popover().has_value());
    // The last row in view is there too: a click pastes its clip into the editor.
    const std::size_t last = twin.rows().size() - 1;
    const std::string pasted = twin.preview(last);
    click(twin.row(popover, last));
    EXPECT_TRUE(editorReceives(pasted)) << "the last row is not there";
    quit(*tovra);
}

// At a tray at the bottom of the screen the popover stands above its icon. Opened locked and
// unlocked from there, it grows upwards: all of it stays on the screen, the icon uncovered and
// the footer in reach. A click on a row's hover button, or a row's menu closed again, leaves
// the typing to its search field.
TEST_F(BottomTrayPopoverTest, UnlockedItGrowsUpwardsAndClicksInItsListLeaveTheTypingToTheSearch) {
    auto tovra = startWithNineRows();
    ASSERT_TRUE(tovra);
    const std::optional<FoundWindow> icon = trayIcon();
    ASSERT_TRUE(icon.has_value());
    const int screenHeight = [] {
        static const QRegularExpression height(R"(Height: (\d+))");
        return height.match(QString::fromUtf8(test::runTool("xwininfo", {"-root"}))).captured(1).toInt();
    }();
    const auto besideIcon = [&](const QRect& popover) {
        return popover.bottom() < icon->geometry.top() && popover.top() >= 0 && popover.bottom() < screenHeight;
    };

    QRect popover = open();
    const int unlockedHeight = twin.height();
    EXPECT_TRUE(besideIcon(popover)) << popover.top() << " to " << popover.bottom();
    click(twin.footer(popover, FooterAction::lock));
    twin.lock();
    ASSERT_TRUE(waitUntil([&] { return heightIs(twin.height()); }, kDeadline));
    popover = open();  // built locked, placed for its locked height
    EXPECT_TRUE(besideIcon(popover)) << popover.top() << " to " << popover.bottom();
    click(twin.centre(popover, twin.view->lockedView()->unlockButton()));
    twin.unlock();
    ASSERT_TRUE(waitUntil([&] { return heightIs(unlockedHeight); }, kDeadline));
    EXPECT_TRUE(waitUntil([&] { return besideIcon(TrayProgramFixture::popover()->geometry); }, kDeadline))
        << "the unlocked popover spans " << TrayProgramFixture::popover()->geometry.top() << " to "
        << TrayProgramFixture::popover()->geometry.bottom() << ", the icon's top is " << icon->geometry.top();
    popover = TrayProgramFixture::popover()->geometry;
    // The footer's gear is in reach: it opens the settings.
    click(twin.footer(popover, FooterAction::settings));
    EXPECT_TRUE(waitUntil([] { return test::windowShown("Tovra Settings"); }, kDeadline)) << "the gear is out of reach";
    ASSERT_TRUE(TrayProgramFixture::popover().has_value());

    // A row's copy button, then typing.
    moveTo(twin.row(popover, 0));
    click(twin.hoverButton(popover, 0, 0));
    EXPECT_TRUE(clipboardHolds(twin.preview(0))) << "the copy button";
    keys({"x", "y", "z"});
    EXPECT_TRUE(searchHolds("xyz")) << "after the copy button";
    keys({"ctrl+a", "BackSpace"});
    // A row's menu, closed with Escape, then typing.
    rightClickRow(*tovra, popover, 1);
    keys({"Escape"});
    ASSERT_TRUE(TrayProgramFixture::popover().has_value()) << "Escape closed the popover, not the menu";
    keys({"q", "w"});
    EXPECT_TRUE(searchHolds("qw")) << "after a row's menu";
    quit(*tovra);
}

// A colour clip's row shows its swatch again after a lock and an unlock made in the popover
// itself: the row keeps its clip through them (the only one, so no other clip passes through
// the row while the list reloads), and its picture loads anew.
TEST_F(PopoverProgramTest, ARowsSwatchComesBackAfterALockAndAnUnlock) {
    auto tovra = startCapturing();
    copyAll(*tovra, {"#D9F69D"});
    QRect popover = open();
    const int unlockedHeight = twin.height();
    ASSERT_EQ(twin.preview(0), "#D9F69D");
    const QPoint swatch = twin.thumbnail(popover, 0);
    QColor seen;
    const auto swatchShown = [&] {
        seen = screenColour(swatch);
        return std::abs(seen.red() - 0xD9) <= 3 && std::abs(seen.green() - 0xF6) <= 3 && std::abs(seen.blue() - 0x9D) <= 3;
    };
    ASSERT_TRUE(waitUntil(swatchShown, kDeadline)) << "no swatch before the lock: " << seen.name().toStdString();

    click(twin.footer(popover, FooterAction::lock));
    twin.lock();
    ASSERT_TRUE(waitUntil([&] { return heightIs(twin.height()); }, kDeadline)) << "the popover did not lock";
    click(twin.centre(popover, twin.view->lockedView()->unlockButton()));
    twin.unlock();
    ASSERT_TRUE(waitUntil([&] { return heightIs(unlockedHeight); }, kDeadline)) << "the popover did not unlock";
    EXPECT_TRUE(waitUntil(swatchShown, kDeadline)) << "the swatch stayed blank after the unlock: "
                                                   << seen.name().toStdString();
    quit(*tovra);
}

// Every control of the popover once, each on the clip under the pointer: a row's click,
// hover buttons and menu items; the search field and its clear button; the pills; the pause
// button; the footer's links, lock and unlock, settings and quit. (The camera button belongs
// to the screenshot flow's own test.)
TEST_F(PopoverProgramTest, EveryControlDoesWhatItSaysOnTheClipUnderThePointer) {
    startEditor();
    ASSERT_FALSE(HasFatalFailure());
    auto tovra = startCapturing();
    const std::string alpha = "walk alpha", link = "https://example.org/walk", gamma = "walk gamma",
                      delta = "walk delta";
    copyAll(*tovra, {alpha, link, gamma, delta});
    enum Row : std::size_t { first, second, third, fourth };

    // The newest row's hover buttons: copy and favourite (favourites are listed first).
    QRect popover = open();
    ASSERT_EQ(twin.preview(first), delta);
    moveTo(twin.row(popover, first));
    click(twin.hoverButton(popover, first, 0));
    EXPECT_TRUE(clipboardHolds(delta)) << "the copy button";
    click(twin.hoverButton(popover, first, 1));
    EXPECT_TRUE(waitUntil([&] { return pinned(delta); }, kDeadline)) << "the favourite button";
    twin.togglePin(delta);

    // The rows' menus: Copy, Favorite, Unfavorite, Transform & Paste (its first transform, the
    // text in capitals, pasted into the editor, which closes the popover).
    ASSERT_EQ(twin.preview(second), gamma);
    rightClickRow(*tovra, popover, second);
    const std::optional<QRect> copyItem = test::ProgramTrace(*tovra, kDeadline).menuAction("Copy");
    ASSERT_TRUE(copyItem.has_value());
    click(copyItem->center());
    EXPECT_TRUE(clipboardHolds(gamma)) << "Copy in the menu";
    // The pointer left the row while its menu held it, so the row never heard it go: it shows
    // no hover now, like a row the pointer never visited.
    EXPECT_TRUE(waitUntil([&] { return rowsLookAlike(popover, second, fourth); }, kDeadline))
        << "the right-clicked row still shows its hover"
        << (test::grabScreen().isNull() ? " (the screen could not be read)" : "");
    rightClickRow(*tovra, popover, second);
    keys({"Down", "Down", "Down", "Return"});
    EXPECT_TRUE(waitUntil([&] { return pinned(gamma); }, kDeadline)) << "Favorite in the menu";
    twin.togglePin(gamma);
    const std::size_t deltaRow = twin.preview(first) == delta ? first : second;
    rightClickRow(*tovra, popover, deltaRow);
    keys({"Down", "Down", "Down", "Return"});
    EXPECT_TRUE(waitUntil([&] { return !pinned(delta); }, kDeadline)) << "Unfavorite in the menu";
    twin.togglePin(delta);
    ASSERT_EQ(twin.preview(third), link);
    rightClickRow(*tovra, popover, third);
    keys({"Down", "Down", "Down", "Down", "Right", "Return"});
    EXPECT_TRUE(editorReceives("HTTPS://EXAMPLE.ORG/WALK")) << "Transform & Paste in the menu";
    EXPECT_TRUE(waitUntil([] { return !TrayProgramFixture::popover(); }, kDeadline)) << "a paste closes the popover";

    // Paste in the menu, then a click on a row.
    popover = open();
    ASSERT_EQ(twin.preview(fourth), alpha);
    rightClickRow(*tovra, popover, fourth);
    keys({"Down", "Return"});
    EXPECT_TRUE(editorReceives(alpha)) << "Paste in the menu";
    popover = open();
    const std::string clicked = twin.preview(second);
    click(twin.row(popover, second));
    EXPECT_TRUE(editorReceives(clicked)) << "a click on the row";

    // The search narrows the list; its clear button brings it all back (the fourth row is
    // there again to click).
    popover = open();
    test::runTool("xdotool", {"type", "--delay", "40", "gamma"});
    twin.search(QStringLiteral("gamma"));
    click(twin.centre(popover, twin.view->searchField()->clearButton()));
    twin.search(QString());
    click(twin.row(popover, fourth));
    EXPECT_TRUE(editorReceives(alpha)) << "the clear button";

    // Pills: Links keeps the link, All everything, Text leaves the link out.
    const auto choosePill = [&](const QRect& at, const char* id, std::optional<SmartCategory> category) {
        click(twin.pill(at, QString::fromLatin1(id)));
        twin.choose(category);
    };
    popover = open();
    choosePill(popover, "links", SmartCategory::links);
    click(twin.row(popover, first));
    EXPECT_TRUE(editorReceives(link)) << "the Links pill";
    popover = open();
    choosePill(popover, "links", SmartCategory::links);
    choosePill(popover, "all", std::nullopt);
    ASSERT_EQ(twin.preview(third), link);
    click(twin.row(popover, third));
    EXPECT_TRUE(editorReceives(link)) << "the All pill";
    popover = open();
    choosePill(popover, "text", SmartCategory::text);
    ASSERT_EQ(twin.preview(third), alpha);
    click(twin.row(popover, third));
    EXPECT_TRUE(editorReceives(alpha)) << "the Text pill";

    // The trash button of the first row.
    popover = open();
    const std::string trashed = twin.preview(first);
    moveTo(twin.row(popover, first));
    click(twin.hoverButton(popover, first, 2));
    EXPECT_TRUE(gone(trashed)) << "the trash button";
    twin.remove(trashed);

    // Lock keeps the popover and shows the locked view; Unlock brings the list and the footer
    // back, and the footer's Library link is there to click.
    const int unlockedHeight = twin.height();
    click(twin.footer(popover, FooterAction::lock));
    twin.lock();
    EXPECT_TRUE(waitUntil([&] { return heightIs(twin.height()); }, kDeadline)) << "the lock button";
    click(twin.centre(popover, twin.view->lockedView()->unlockButton()));
    twin.unlock();
    EXPECT_TRUE(waitUntil([&] { return heightIs(unlockedHeight); }, kDeadline)) << "the Unlock button";
    click(twin.footer(popover, FooterAction::library));
    EXPECT_TRUE(waitUntil([] { return test::windowShown("Tovra Library"); }, kDeadline)) << "the Library link";
    EXPECT_TRUE(waitUntil([] { return !TrayProgramFixture::popover(); }, kDeadline)) << "it closes the popover first";

    popover = open();
    click(twin.footer(popover, FooterAction::gallery));
    EXPECT_TRUE(waitUntil([] { return test::windowShown("Tovra Gallery"); }, kDeadline)) << "the Gallery link";
    EXPECT_FALSE(TrayProgramFixture::popover().has_value());
    keys({"Escape"});
    EXPECT_TRUE(waitUntil([] { return !test::windowShown("Tovra Gallery"); }, kDeadline));

    // Pause: a copy made meanwhile is not stored; resumed, the next one is. The gear (the
    // settings open, the popover stays) and the Pin link (the shelf opens) also mark that the
    // program has taken each click before the copies are made.
    popover = open();
    click(twin.centre(popover, twin.view->header()->pauseButton()));
    click(twin.footer(popover, FooterAction::settings));
    EXPECT_TRUE(waitUntil([] { return test::windowShown("Tovra Settings"); }, kDeadline)) << "the gear";
    EXPECT_TRUE(TrayProgramFixture::popover().has_value()) << "the settings leave the popover open";
    const qsizetype saved = tovra->standardOutput().count("toast: Saved to Tovra");
    copyElsewhere("copied while paused");
    ASSERT_TRUE(clipboardHolds("copied while paused"));
    // Five of the program's capture polls: nothing is stored while paused.
    EXPECT_FALSE(waitUntil([&] { return tovra->standardOutput().count("toast: Saved to Tovra") > saved; },
                           std::chrono::milliseconds(1000)))
        << "the pause button";
    click(twin.centre(popover, twin.view->header()->pauseButton()));
    click(twin.footer(popover, FooterAction::pin));
    EXPECT_TRUE(waitUntil([] { return test::windowShown("Tovra Pinned Shelf"); }, kDeadline)) << "the Pin link";
    copyAndWaitForSave(*tovra, "copied after resuming");
    EXPECT_FALSE(storedClip("copied while paused").has_value());

    popover = open();
    click(twin.footer(popover, FooterAction::quit));
    expectCleanExit(*tovra);
}

}  // namespace
}  // namespace tovra
