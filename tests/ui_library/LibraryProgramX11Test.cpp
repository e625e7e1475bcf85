// The library of the real program under a window manager and a tray host, driven by the
// pointer and keyboard (xdotool) as a user would: every control of a list row, the grid's
// context menu, the toolbar and the sidebar does what it says on the clip under the pointer,
// the grid keeps its columns while the pointer moves, and typing a collection name goes on
// into the name while a copy lands. What the user gets is checked where it lands: the
// clipboard (xclip), the text pasted into another program's field, the rows on screen. The
// program says where its parts are through its trace.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "tests/app_e2e/ProgramFixture.h"
#include "tests/app_e2e/ProgramWindows.h"
#include "tests/support/qt/ChildProcess.h"
#include "tests/support/qt/PngFixture.h"
#include "tests/support/qt/ProgramTrace.h"
#include "tests/support/qt/WaitUntil.h"

namespace tovra {
namespace {

using test::ChildProcess;
using test::clickAt;
using test::pointAt;
using test::pressKeys;
using test::runTool;
using test::typeText;
using test::waitUntil;

const QString kLibrary = QStringLiteral("Tovra Library");
const QString kList = QStringLiteral("LibraryList");
const QString kGrid = QStringLiteral("LibraryGrid");
const QString kSidebar = QStringLiteral("LibrarySidebar");

// Sidebar rows before the Apps section: the Library header, All Clips, Pinned, the Types
// header and the eleven kinds (text first, links third).
constexpr int kAllClipsRow = 1;
constexpr int kPinnedRow = 2;
constexpr int kLinksRow = 6;
constexpr int kRowsBeforeApps = 15;

class LibraryProgram : public test::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        if (IsSkipped()) return;
        home.writeSettings({{"didOnboard", "true"}, {"lastReleaseAcknowledged", "2.1.0"}});
        trayer = launch("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
                                   "--SetDockType", "true"});
        ASSERT_TRUE(waitUntil([] { return !runTool("xdotool", {"search", "--class", "trayer"}).trimmed().isEmpty(); },
                              kDeadline));
        tovra = start();
        ASSERT_TRUE(waitUntil([&] { return capturing(*tovra); }, kDeadline)) << tovra->standardError().toStdString();
        trace = std::make_unique<test::ProgramTrace>(*tovra, kDeadline);

        // Another program's text field, in the bottom right corner: where pastes land.
        QProcessEnvironment environment = home.environment();
        environment.insert("RESOURCE_NAME", "editor");
        editor = std::make_unique<ChildProcess>(TOVRA_HELPER_WINDOW, QStringList{"--class", "TovraEditor", "--title", "editor"},
                                                environment, kDeadline);
        ASSERT_TRUE(editor->waitForLine([](const QString& line) { return line.startsWith("ready "); }));
        const QStringList screen = QString::fromLatin1(runTool("xdotool", {"getdisplaygeometry"})).split(' ');
        const QString id = QString::fromLatin1(runTool("xdotool", {"search", "--sync", "--pid", QString::number(editor->pid())}))
                               .split('\n')
                               .value(0);
        runTool("xdotool", {"windowmove", id, QString::number(screen.value(0).toInt() - 420),
                            QString::number(screen.value(1).trimmed().toInt() - 70)});
        ASSERT_TRUE(waitUntil([&] { return editorHasFocus(); }, kDeadline)) << "the editor never got the focus";
    }

    void TearDown() override {
        if (tovra && !tovra->finished()) ::kill(static_cast<pid_t>(tovra->pid()), SIGTERM);
        if (tovra) tovra->waitForExit();
    }

    std::unique_ptr<ChildProcess> launch(const QString& program, const QStringList& arguments) {
        auto child = std::make_unique<ChildProcess>(program, arguments, home.environment(), kDeadline);
        EXPECT_TRUE(child->started()) << program.toStdString();
        return child;
    }

    bool editorHasFocus() {
        return runTool("xdotool", {"getwindowfocus", "getwindowpid"}).trimmed() == QByteArray::number(editor->pid());
    }

    // Another program copies `text`; waits for the program's "Saved" line.
    void copy(const QByteArray& text) {
        const qsizetype before = tovra->standardOutput().count("toast: Saved to Tovra");
        auto xclip = launch("xclip", {"-selection", "clipboard", "-quiet"});
        xclip->process().write(text);
        xclip->process().closeWriteChannel();
        ASSERT_TRUE(waitUntil([&] { return tovra->standardOutput().count("toast: Saved to Tovra") > before; }, kDeadline))
            << tovra->standardOutput().toStdString();
        clipboardOwners.push_back(std::move(xclip));
    }

    static QByteArray clipboard() { return runTool("xclip", {"-o", "-selection", "clipboard"}); }
    bool clipboardBecomes(const QByteArray& text) {
        return waitUntil([&] { return clipboard() == text; }, kDeadline);
    }
    bool editorShows(const QString& text) {
        return editor->waitForLine([&](const QString& line) { return line == "text " + text; });
    }

    // Opens the popover with a click on the tray icon; where its footer button whose name (its
    // title and tool tip) starts with `name` is.
    std::optional<QRect> popoverButton(const QString& name) {
        std::optional<test::FoundWindow> icon;
        EXPECT_TRUE(waitUntil(
            [&] {
                for (const test::FoundWindow& window : test::visibleWindows("Tovra")) {
                    if (window.geometry.width() <= 64 && window.geometry.height() <= 64) icon = window;
                }
                return icon.has_value();
            },
            kDeadline))
            << "no tray icon";
        if (!icon) return std::nullopt;
        clickAt(icon->geometry.center());
        std::optional<QRect> button;
        EXPECT_TRUE(waitUntil(
            [&] {
                for (const test::TracedPart& part : trace->parts("Tovra")) {
                    if (part.kind == "button" && part.name.startsWith(name)) button = part.rect;
                }
                return button.has_value();
            },
            kDeadline))
            << "the popover shows no " << name.toStdString();
        return button;
    }

    // The tray icon, then the popover's Library link; waits until the window shows its sidebar
    // whole. Its lists are read after the clips: until they are in, a control below the Apps
    // rows (New Collection, a collection) is traced where it will not be when clicked.
    void openLibrary() {
        const qsizetype from = trace->mark();
        ASSERT_NO_FATAL_FAILURE(clickLibraryLink());
        ASSERT_TRUE(trace->waitFor(kLibrary, "button", "Grid")) << "no library window";
        ASSERT_TRUE(test::placedAsTraced(*trace, kLibrary, kDeadline)) << "the library window never settled";
        const std::optional<test::TraceLine> lists = trace->waitForLine(
            "state",
            [](const test::TraceLine& line) { return line.words().value(0) == "library" && line.words().value(1) == "lists"; },
            from);
        ASSERT_TRUE(lists) << "the library's sidebar never got its lists";
        ASSERT_TRUE(trace->waitForFrame("geometry", kLibrary, [](const auto& parts) { return !parts.empty(); }, lists->index))
            << "the library was not drawn with its lists";
    }
    void clickLibraryLink() {
        const std::optional<QRect> link = popoverButton(QStringLiteral("Library"));
        ASSERT_TRUE(link);
        clickAt(link->center());
    }

    // The screen, and the frame the window manager put around the library's window.
    static QRect display() {
        const QStringList size = QString::fromLatin1(runTool("xdotool", {"getdisplaygeometry"})).trimmed().split(' ');
        return QRect(0, 0, size.value(0).toInt(), size.value(1).toInt());
    }
    static QRect libraryFrame() {
        const std::vector<test::FoundWindow> shown = test::visibleWindows(kLibrary);
        if (shown.empty()) return {};
        // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
        const QStringList extents = QString::fromLatin1(runTool("xprop", {"-id", shown.front().id, "_NET_FRAME_EXTENTS"}))
                                        .section('=', 1)
                                        .split(',');
        const QMargins frame(extents.value(0).trimmed().toInt(), extents.value(2).trimmed().toInt(),
                             extents.value(1).trimmed().toInt(), extents.value(3).trimmed().toInt());
        return shown.front().geometry.marginsAdded(frame);
    }

    // What `view` ("thumbnail", "inspector", "card", "quicklook") made of a picture since
    // `from`: "shown" or "missing", with the clip's id; nothing when it never said.
    std::optional<std::pair<QString, QString>> pictureIn(const QString& view, qsizetype from) {
        const auto line = trace->waitForLine(
            "state",
            [&](const test::TraceLine& traced) {
                const QStringList words = traced.words();
                return words.size() == 3 && words[0] == "picture" && words[1].startsWith(view + '-');
            },
            from);
        if (!line) return std::nullopt;
        const QStringList words = line->words();
        return std::make_pair(words[1].mid(view.size() + 1), words[2]);
    }

    QRect button(const QString& name) {
        const auto rect = trace->waitFor(kLibrary, "button", name);
        EXPECT_TRUE(rect) << name.toStdString();
        return rect.value_or(QRect());
    }
    QRect field(const QString& name) {
        const auto rect = trace->waitFor(kLibrary, "field", name);
        EXPECT_TRUE(rect) << name.toStdString();
        return rect.value_or(QRect());
    }

    // Waits until `view` shows exactly `count` rows (all of them on screen), in their places;
    // their rectangles.
    std::map<int, QRect> rowsOf(const QString& view, int count) {
        std::map<int, QRect> rows;
        const bool shown = trace->waitForItems(kLibrary, view, [&](const std::map<int, QRect>& items) {
            rows = items;
            return static_cast<int>(items.size()) == count && !trace->moving(kLibrary, view);
        });
        EXPECT_TRUE(shown) << view.toStdString() << " shows " << rows.size() << " rows, not " << count;
        return rows;
    }
    QRect rowOf(const QString& view, int row, int count) { return rowsOf(view, count)[row]; }
    QRect sidebarRow(int row) {
        std::map<int, QRect> rows;
        EXPECT_TRUE(trace->waitForItems(kLibrary, kSidebar, [&](const std::map<int, QRect>& items) {
            rows = items;
            return items.contains(row);
        })) << "sidebar row " << row;
        return rows[row];
    }
    int sidebarRows() { return static_cast<int>(trace->items(kLibrary, kSidebar).size()); }

    // Brings the library to the front when another window has the focus (a paste gives it to
    // the editor), as a user would before opening a menu in it: a menu that pops up while
    // the window manager is still moving the focus closes again.
    void activateLibrary() {
        const auto active = [] { return runTool("xdotool", {"getactivewindow", "getwindowname"}).trimmed() == kLibrary; };
        if (active()) return;
        const std::vector<test::FoundWindow> shown = test::visibleWindows(kLibrary);
        ASSERT_FALSE(shown.empty());
        runTool("xdotool", {"windowactivate", "--sync", shown.front().id});
        ASSERT_TRUE(waitUntil(active, kDeadline)) << "the library never came to the front";
    }

    // Opens the context menu at `at` with the right button and chooses `path`, a submenu's
    // item after the submenu's title.
    void choose(QPoint at, const QStringList& path) {
        ASSERT_NO_FATAL_FAILURE(activateLibrary());
        clickAt(at, 3);
        for (const QString& title : path) {
            const auto item = trace->menuAction(title);
            ASSERT_TRUE(item) << "no menu item " << title.toStdString();
            clickAt(item->center());
        }
    }

    // Drags from `from` onto `to` with the button held, moving in steps and lingering over
    // the target until the program says the drop was taken.
    void dragTo(QPoint from, QPoint to, const QByteArray& toast) {
        const qsizetype before = tovra->standardOutput().count(toast);
        pointAt(from);
        runTool("xdotool", {"mousedown", "1"});
        for (int step = 1; step <= 8; ++step) pointAt(from + (to - from) * step / 8);
        // The drag begins once the clip's content is read: small moves over the target until
        // it has, then the drop.
        for (int wiggle = 0; wiggle < 20; ++wiggle) pointAt(to + QPoint(wiggle % 2 ? 3 : -3, 0));
        runTool("xdotool", {"mouseup", "1"});
        EXPECT_TRUE(waitUntil([&] { return tovra->standardOutput().count(toast) > before; }, kDeadline))
            << "the drop did not say " << toast.toStdString() << ": " << tovra->standardOutput().toStdString();
    }

    std::unique_ptr<ChildProcess> trayer;
    std::unique_ptr<ChildProcess> tovra;
    std::unique_ptr<ChildProcess> editor;
    std::unique_ptr<test::ProgramTrace> trace;
    std::vector<std::unique_ptr<ChildProcess>> clipboardOwners;
};

TEST_F(LibraryProgram, TheGridKeepsItsColumnsUnderThePointerAndItsMenuActsOnTheCardRightClicked) {
    for (const char* text : {"alpha card", "bravo card", "charlie card", "delta card", "echo card"}) copy(text);
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    clickAt(button("Grid").center());
    std::map<int, QRect> cards = rowsOf(kGrid, 5);
    std::set<int> columns;
    for (const auto& [row, rect] : cards) columns.insert(rect.x());
    ASSERT_GE(columns.size(), 2u);

    // The pointer wanders over the cards, the gaps between them and the edges.
    const qsizetype traced = trace->mark();
    for (const auto& [row, rect] : cards) {
        for (const QPoint& at : {rect.center(), rect.topLeft() + QPoint(4, 4), rect.bottomRight() + QPoint(8, 8),
                                 rect.topRight() + QPoint(8, rect.height() / 2)}) {
            pointAt(at);
        }
    }
    // Every placement of the cards the program drew meanwhile had the same columns.
    for (const test::TraceLine& line : trace->lines("geometry", traced)) {
        const std::optional<test::TracedPart> item = line.part();
        if (!item || item->kind != "item" || !item->name.startsWith(kGrid + ' ')) continue;
        EXPECT_TRUE(columns.contains(item->rect.x())) << "a card was placed in another column, at x " << item->rect.x();
    }
    cards = rowsOf(kGrid, 5);
    std::set<int> after;
    for (const auto& [row, rect] : cards) after.insert(rect.x());
    EXPECT_EQ(after, columns);

    // Newest first: the third card is "charlie card". Copy acts on it.
    choose(cards[2].center(), {"Copy"});
    EXPECT_TRUE(clipboardBecomes("charlie card")) << clipboard().toStdString();
    // Paste acts on the second card, into the program the library was opened from.
    choose(cards[1].center(), {"Paste"});
    EXPECT_TRUE(editorShows("delta card")) << editor->standardOutput().toStdString();
    // Favorite marks the fourth card: Pinned then shows it alone.
    choose(rowOf(kGrid, 3, 5).center(), {"Favorite"});
    clickAt(sidebarRow(kPinnedRow).center());
    choose(rowOf(kGrid, 0, 1).center(), {"Copy"});
    EXPECT_TRUE(clipboardBecomes("bravo card")) << clipboard().toStdString();
    // Unfavorite takes it off again: Pinned is empty.
    choose(rowOf(kGrid, 0, 1).center(), {"Unfavorite"});
    EXPECT_TRUE(trace->waitForItems(kLibrary, kGrid, [](const auto& items) { return items.empty(); }));
    clickAt(sidebarRow(kAllClipsRow).center());

    // Quick Look opens its panel (600 x 480) over the others.
    const auto quickLookShown = [] {
        return runTool("xwininfo", {"-root", "-tree"}).contains(R"(("tovra" "Tovra")  600x480)");
    };
    EXPECT_FALSE(quickLookShown());
    choose(rowOf(kGrid, 4, 5).center(), {"Quick Look"});
    EXPECT_TRUE(waitUntil(quickLookShown, kDeadline)) << "no Quick Look panel";
    pressKeys("Escape");
    EXPECT_TRUE(waitUntil([&] { return !quickLookShown(); }, kDeadline));

    // Add to Collection files the first card; Delete removes the second.
    clickAt(button("NewCollectionButton").center());
    clickAt(field("CollectionNameField").center());
    typeText("Cards");
    pressKeys("Return");
    choose(rowOf(kGrid, 0, 5).center(), {"Add to Collection", "Cards"});
    choose(rowOf(kGrid, 1, 5).center(), {"Delete"});
    rowsOf(kGrid, 4);
    choose(rowOf(kGrid, 1, 4).center(), {"Copy"});
    EXPECT_TRUE(clipboardBecomes("charlie card")) << "the deleted card was another one: " << clipboard().toStdString();
    clickAt(sidebarRow(sidebarRows() - 2).center());  // the collection
    choose(rowOf(kGrid, 0, 1).center(), {"Copy"});
    EXPECT_TRUE(clipboardBecomes("echo card")) << clipboard().toStdString();
}

// A private key copied with text around it shows masked whole, from its begin line through its
// end line, in the popover's row and in the library's inspector; the words around it stay.
TEST_F(LibraryProgram, ACopiedPrivateKeyShowsMaskedWholeInThePopoverAndTheLibrary) {
    copy("deploy key:\n-----BEGIN OPENSSH PRIVATE KEY-----\n"
         "b3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQAAAAAAAAABAAAAMwAAAAtz\n"
         "c2gtZWQyNTUxOQAAACB5Yk9sQ2xvY2tUb3dlckFuZEJyaWRnZVRpY2tldHMAAAA\n"
         "-----END OPENSSH PRIVATE KEY-----\nthanks, Sam");
    const QString masked = QStringLiteral("deploy key: ---\u2022\u2022\u2022\u2022\u2022\u2022 thanks, Sam");
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    EXPECT_TRUE(trace->waitForState("popover", "redacted", masked))
        << "the popover's row shows " << trace->state("popover", "redacted").toStdString();
    rowsOf(kList, 1);
    EXPECT_TRUE(waitUntil([&] { return trace->texts(kLibrary, "redactedPreview") == QStringList{masked}; }, kDeadline))
        << "the inspector shows " << trace->texts(kLibrary, "redactedPreview").join('|').toStdString();
}

// Locked from the popover while the library is open, the library says the vault is locked in
// the popover's words, not that it is empty; its own Unlock brings the clips back.
TEST_F(LibraryProgram, ALockWithTheLibraryOpenSaysSoAndItsUnlockBringsTheClipsBack) {
    copy("kept through the lock");
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    rowsOf(kList, 1);
    const std::optional<QRect> lock = popoverButton(QStringLiteral("Lock vault now"));
    ASSERT_TRUE(lock);
    clickAt(lock->center());
    EXPECT_TRUE(waitUntil([&] { return trace->texts(kLibrary, "lockedTitle") == QStringList{"Vault locked"}; }, kDeadline))
        << trace->texts(kLibrary, "lockedTitle").join('|').toStdString();
    EXPECT_EQ(trace->texts(kLibrary, "lockedExplanation"), QStringList{"Unlock to see your encrypted history."});
    EXPECT_TRUE(trace->items(kLibrary, kList).empty()) << "nothing of the vault is listed while it is locked";

    pressKeys("Escape");  // the popover stays open after a lock; it goes before the library is clicked
    clickAt(button("Unlock").center());
    rowsOf(kList, 1);
    EXPECT_TRUE(waitUntil([&] { return trace->texts(kLibrary, "lockedTitle").isEmpty(); }, kDeadline));
}

// Far down a long list the user clicks a clip and deletes it: the clip that followed it is
// selected where it was, in view, and a second Delete takes that one, never the pinned
// favourite at the top of the list; a lock and an unlock then show the same rows, the
// selection among them.
TEST_F(LibraryProgram, ADeleteFarDownSelectsTheNeighbourInViewAndALockKeepsThePlace) {
    constexpr int kNotes = 20;
    for (int i = 0; i < kNotes; ++i) copy("note " + QByteArray::number(i));
    copy("favourite");
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    // The rows on screen once they hold still.
    const auto shownRows = [&] {
        std::map<int, QRect> rows;
        EXPECT_TRUE(trace->waitForItems(kLibrary, kList, [&](const std::map<int, QRect>& items) {
            rows = items;
            return !items.empty() && !trace->moving(kLibrary, kList);
        }));
        return rows;
    };
    choose(shownRows().at(0).center(), {"Favorite"});
    clickAt(sidebarRow(kPinnedRow).center());
    rowsOf(kList, 1);
    clickAt(sidebarRow(kAllClipsRow).center());
    ASSERT_TRUE(trace->waitForItems(kLibrary, kList, [](const auto& items) { return items.contains(0); }));

    // The wheel down to the oldest clips.
    pointAt(shownRows().begin()->second.center());
    ASSERT_TRUE(waitUntil(
        [&] {
            runTool("xdotool", {"click", "--repeat", "5", "--delay", "30", "5"});
            return trace->items(kLibrary, kList).contains(kNotes);
        },
        kDeadline))
        << "the list never showed its last row";
    std::map<int, QRect> rows = shownRows();
    ASSERT_FALSE(rows.contains(0)) << "the list is too short to scroll";
    const int chosen = std::next(rows.begin(), static_cast<long>(rows.size() / 2))->first;
    clickAt(rows.at(chosen).center());
    ASSERT_TRUE(trace->waitForState("library", "selected", QString::number(chosen)));

    // Delete: one row fewer, and the row that takes the deleted one's place is selected, in view.
    const auto deleteAndWait = [&](int rowsLeft) {
        clickAt(button("Delete").center());
        EXPECT_TRUE(trace->waitForItems(kLibrary, kList, [&](const auto& items) {
            return !items.contains(rowsLeft) && items.contains(rowsLeft - 1);
        })) << "the list did not lose a row";
    };
    QElapsedTimer sinceDelete;
    sinceDelete.start();
    deleteAndWait(kNotes);
    EXPECT_TRUE(trace->waitForState("library", "selected", QString::number(chosen)))
        << "selected after the delete: row " << trace->state("library", "selected").toStdString();
    rows = shownRows();
    EXPECT_TRUE(rows.contains(chosen)) << "the selected row is out of view";
    EXPECT_FALSE(rows.contains(0));

    // The second Delete, later than a double click's second click: it takes the selected row.
    ASSERT_TRUE(waitUntil([&] { return sinceDelete.elapsed() > 1000; }, kDeadline));
    deleteAndWait(kNotes - 1);
    EXPECT_TRUE(trace->waitForState("library", "selected", QString::number(chosen)));

    // A lock and an unlock: the same rows on screen, the selection among them.
    rows = shownRows();
    std::set<int> before;
    for (const auto& [row, rect] : rows) before.insert(row);
    const std::optional<QRect> lock = popoverButton(QStringLiteral("Lock vault now"));
    ASSERT_TRUE(lock);
    clickAt(lock->center());
    ASSERT_TRUE(waitUntil([&] { return trace->texts(kLibrary, "lockedTitle") == QStringList{"Vault locked"}; }, kDeadline));
    pressKeys("Escape");
    clickAt(button("Unlock").center());
    ASSERT_TRUE(waitUntil([&] { return trace->texts(kLibrary, "lockedTitle").isEmpty(); }, kDeadline));
    std::set<int> after;
    EXPECT_TRUE(trace->waitForItems(kLibrary, kList, [&](const std::map<int, QRect>& items) {
        after.clear();
        for (const auto& [row, rect] : items) after.insert(row);
        return after == before && !trace->moving(kLibrary, kList);
    })) << "the list shows rows " << (after.empty() ? 0 : *after.begin()) << " to " << (after.empty() ? 0 : *after.rbegin())
        << ", not " << *before.begin() << " to " << *before.rbegin();
    EXPECT_TRUE(trace->waitForState("library", "selected", QString::number(chosen)));

    // The favourite is still there.
    clickAt(sidebarRow(kPinnedRow).center());
    rowsOf(kList, 1);
}

TEST_F(LibraryProgram, ACollectionNameTypedWhileACopyLandsGoesWhollyIntoTheName) {
    copy("first copy");
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    rowsOf(kList, 1);
    const int before = sidebarRows();
    clickAt(button("NewCollectionButton").center());
    clickAt(field("CollectionNameField").center());
    typeText("Reci");
    copy("landed while typing");
    rowsOf(kList, 2);
    typeText("pes");
    // What the field holds, through the clipboard; the search field got nothing.
    pressKeys("ctrl+a ctrl+c");
    EXPECT_TRUE(clipboardBecomes("Recipes")) << "the name field holds " << clipboard().toStdString();
    pressKeys("Return");
    EXPECT_TRUE(waitUntil([&] { return trace->find(kLibrary, "field", "CollectionNameField") == std::nullopt; }, kDeadline));
    // The field goes before the collections read again list the new one: a row counted
    // meanwhile would be another. The first collection comes with its header.
    ASSERT_TRUE(waitUntil([&] { return sidebarRows() == before + 2; }, kDeadline))
        << sidebarRows() << " sidebar rows, " << before << " before";
    clickAt(sidebarRow(sidebarRows() - 2).center());  // the new collection, empty
    EXPECT_TRUE(trace->waitForItems(kLibrary, kList, [](const auto& items) { return items.empty(); }));
}

TEST_F(LibraryProgram, EveryControlOfARowTheToolbarAndTheSidebarActsOnTheClipUnderThePointer) {
    for (const char* text : {"apple pie", "https://example.com/banana", "cherry tart", "date loaf"}) copy(text);
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    // Newest first: date loaf, cherry tart, the link, apple pie.
    rowsOf(kList, 4);

    // The row menu: Copy, Paste, Transform & Paste, Favorite and Unfavorite.
    choose(rowOf(kList, 1, 4).center(), {"Copy"});
    EXPECT_TRUE(clipboardBecomes("cherry tart")) << clipboard().toStdString();
    choose(rowOf(kList, 0, 4).center(), {"Paste"});
    EXPECT_TRUE(editorShows("date loaf")) << editor->standardOutput().toStdString();
    choose(rowOf(kList, 2, 4).center(), {"Transform & Paste", "UPPERCASE"});
    EXPECT_TRUE(editorShows("date loafHTTPS://EXAMPLE.COM/BANANA")) << editor->standardOutput().toStdString();
    choose(rowOf(kList, 3, 4).center(), {"Favorite"});
    clickAt(sidebarRow(kPinnedRow).center());
    choose(rowOf(kList, 0, 1).center(), {"Copy"});
    EXPECT_TRUE(clipboardBecomes("apple pie")) << clipboard().toStdString();
    choose(rowOf(kList, 0, 1).center(), {"Unfavorite"});
    EXPECT_TRUE(trace->waitForItems(kLibrary, kList, [](const auto& items) { return items.empty(); }));

    // The sidebar: All Clips, a kind, the application the copies came from.
    clickAt(sidebarRow(kAllClipsRow).center());
    rowsOf(kList, 4);
    clickAt(sidebarRow(kLinksRow).center());
    choose(rowOf(kList, 0, 1).center(), {"Copy"});
    EXPECT_TRUE(clipboardBecomes("https://example.com/banana")) << clipboard().toStdString();
    const int apps = sidebarRows() - kRowsBeforeApps - 2;  // the Apps header and its rows
    if (apps > 0) {
        clickAt(sidebarRow(kRowsBeforeApps + 1).center());
        rowsOf(kList, 4);
    }
    clickAt(sidebarRow(kAllClipsRow).center());
    rowsOf(kList, 4);

    // New Collection: the button, the name, Return. Escape drops a second one.
    const int before = sidebarRows();
    clickAt(button("NewCollectionButton").center());
    clickAt(field("CollectionNameField").center());
    typeText("Desserts");
    pressKeys("Return");
    ASSERT_TRUE(waitUntil([&] { return sidebarRows() == before + 1; }, kDeadline));
    clickAt(button("NewCollectionButton").center());
    clickAt(field("CollectionNameField").center());
    typeText("Nothing");
    pressKeys("Escape");
    EXPECT_TRUE(waitUntil([&] { return trace->find(kLibrary, "field", "CollectionNameField") == std::nullopt; }, kDeadline));
    EXPECT_EQ(sidebarRows(), before + 1);
    const int desserts = before - 1;

    // The row menu files a clip; the collection lists it. "None" takes it out again.
    choose(rowOf(kList, 1, 4).center(), {"Add to Collection", "Desserts"});
    clickAt(sidebarRow(desserts).center());
    choose(rowOf(kList, 0, 1).center(), {"Copy"});
    EXPECT_TRUE(clipboardBecomes("cherry tart")) << clipboard().toStdString();
    choose(rowOf(kList, 0, 1).center(), {"Add to Collection", "None"});
    EXPECT_TRUE(trace->waitForItems(kLibrary, kList, [](const auto& items) { return items.empty(); }));
    clickAt(sidebarRow(kAllClipsRow).center());
    choose(rowOf(kList, 1, 4).center(), {"Add to Collection", "Desserts"});

    // The search field narrows the list.
    clickAt(field("LibrarySearch").center());
    typeText("loaf");
    choose(rowOf(kList, 0, 1).center(), {"Copy"});
    EXPECT_TRUE(clipboardBecomes("date loaf")) << clipboard().toStdString();
    clickAt(field("LibrarySearch").center());
    pressKeys("ctrl+a BackSpace");
    rowsOf(kList, 4);

    // The toolbar on a chosen selection: Pin, then Add to Collection.
    clickAt(rowOf(kList, 0, 4).center());
    clickAt(rowOf(kList, 3, 4).center(), 1, "ctrl");
    clickAt(button("Pin").center());
    clickAt(sidebarRow(kPinnedRow).center());
    rowsOf(kList, 2);
    clickAt(sidebarRow(kAllClipsRow).center());
    // Pinned clips come first now: date loaf, apple pie, cherry tart, the link.
    clickAt(rowOf(kList, 3, 4).center());
    clickAt(button("Add to Collection").center());
    clickAt(trace->menuAction("Desserts").value_or(QRect()).center());
    clickAt(sidebarRow(desserts).center());
    rowsOf(kList, 2);
    clickAt(sidebarRow(kAllClipsRow).center());

    // Drops on the sidebar: a row on Pinned, a row on the collection.
    dragTo(rowOf(kList, 2, 4).center(), sidebarRow(kPinnedRow).center(), "toast: Pinned 1 clip");
    dragTo(rowOf(kList, 0, 4).center(), sidebarRow(desserts).center(), "toast: Filed 1 clip");
    clickAt(sidebarRow(desserts).center());
    rowsOf(kList, 3);

    // The collection's own menu deletes it and keeps its clips.
    choose(sidebarRow(desserts).center(), {"Delete Collection"});
    ASSERT_TRUE(waitUntil([&] { return sidebarRows() == before; }, kDeadline));
    clickAt(sidebarRow(kAllClipsRow).center());
    rowsOf(kList, 4);

    // Delete: the row menu's on its row, the toolbar's on two chosen rows after asking.
    const std::map<int, QRect> rows = rowsOf(kList, 4);
    choose(rows.at(3).center(), {"Delete"});
    rowsOf(kList, 3);
    clickAt(rowOf(kList, 0, 3).center());
    clickAt(rowOf(kList, 1, 3).center(), 1, "ctrl");
    clickAt(button("Delete").center());
    const auto confirm = trace->waitFor("Delete 2 clips?", "button", "Delete");
    ASSERT_TRUE(confirm) << "no confirmation";
    clickAt(confirm->center());
    choose(rowOf(kList, 0, 1).center(), {"Copy"});
    EXPECT_TRUE(clipboardBecomes("apple pie")) << clipboard().toStdString();

    // The view switch: grid, then list again.
    clickAt(button("Grid").center());
    rowsOf(kGrid, 1);
    clickAt(button("List").center());
    rowsOf(kList, 1);
}

// A picture of 7000 x 5000 pixels, as a raw converter writes one (a 16-bit PNG, which Qt
// decodes only whole: 280 MB, far over its limit), shows in the popover, the library's list,
// inspector and grid, and Quick Look, each drawing it at its own size.
TEST_F(LibraryProgram, APictureOf35MillionPixelsShowsInThePopoverTheLibraryAndQuickLook) {
    const std::filesystem::path file = home.root() / "large.png";
    {
        const QByteArray png = test::pngOf(QSize(7000, 5000), test::PngKind::rgb16, QColor(60, 140, 200));
        ASSERT_FALSE(png.isEmpty());
        std::ofstream(file, std::ios::binary).write(png.constData(), png.size());
    }
    const qsizetype saved = tovra->standardOutput().count("toast: Saved to Tovra");
    clipboardOwners.push_back(launch("xclip", {"-selection", "clipboard", "-t", "image/png", "-i",
                                               QString::fromStdString(file.string())}));
    ASSERT_TRUE(waitUntil([&] { return tovra->standardOutput().count("toast: Saved to Tovra") > saved; }, kDeadline))
        << tovra->standardOutput().toStdString();

    qsizetype from = trace->mark();
    const std::optional<QRect> link = popoverButton(QStringLiteral("Library"));
    ASSERT_TRUE(link);
    const auto row = pictureIn("thumbnail", from);
    ASSERT_TRUE(row) << "the popover's row never loaded its picture";
    EXPECT_EQ(row->second, "shown") << "the popover's row";
    const QString id = row->first;

    // The inspector may already hold the clip when the library opens; a click then reloads nothing.
    from = trace->mark();
    clickAt(link->center());
    ASSERT_TRUE(trace->waitFor(kLibrary, "button", "Grid")) << "no library window";
    ASSERT_TRUE(test::placedAsTraced(*trace, kLibrary, kDeadline)) << "the library window never settled";
    EXPECT_EQ(pictureIn("thumbnail", from), std::make_pair(id, QStringLiteral("shown"))) << "the library's row";
    clickAt(rowOf(kList, 0, 1).center());
    EXPECT_EQ(pictureIn("inspector", from), std::make_pair(id, QStringLiteral("shown"))) << "the inspector";

    from = trace->mark();
    clickAt(button("Grid").center());
    EXPECT_EQ(pictureIn("card", from), std::make_pair(id, QStringLiteral("shown"))) << "the grid's card";
    from = trace->mark();
    choose(rowOf(kGrid, 0, 1).center(), {"Quick Look"});
    EXPECT_EQ(pictureIn("quicklook", from), std::make_pair(id, QStringLiteral("shown"))) << "Quick Look";
    pressKeys("Escape");
}

// On a screen as small as a 1366 × 768 laptop's the library opens whole, title bar and all,
// and a clip whose preview is one long run of characters (a masked key beside a run of base64)
// keeps the detail pane inside the window: the information's values stay in sight.
TEST_F(LibraryProgram, TheLibraryFitsTheScreenAndALongWordStaysInsideTheDetailPane) {
    QByteArray run;
    for (int i = 0; i < 60; ++i) run += "QUJD";
    copy(run + " AKIAIOSFODNN7EXAMPLE " + run);
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    const QRect window = trace->find(kLibrary, "window", kLibrary).value_or(test::TracedPart{}).rect;
    ASSERT_FALSE(window.isEmpty());
    EXPECT_TRUE(display().contains(libraryFrame())) << "the library reaches past the screen";
    std::vector<test::TracedPart> values;
    ASSERT_TRUE(waitUntil(
        [&] {
            values.clear();
            for (const test::TracedPart& part : trace->parts(kLibrary)) {
                if (part.kind == "text" && part.name.startsWith("InspectorValue ")) values.push_back(part);
            }
            return values.size() >= 4;  // source, kind, copied, size
        },
        kDeadline))
        << "the detail pane shows " << values.size() << " values";
    for (const test::TracedPart& value : values) {
        EXPECT_LE(value.rect.right(), window.right()) << value.name.toStdString();
        EXPECT_GE(value.rect.left(), window.left()) << value.name.toStdString();
    }
}

// "Library" brings the window back when the user had minimised it.
TEST_F(LibraryProgram, LibraryBringsBackAMinimisedWindow) {
    copy("a clip to list");
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    const std::vector<test::FoundWindow> shown = test::visibleWindows(kLibrary);
    ASSERT_FALSE(shown.empty());
    runTool("xdotool", {"windowminimize", "--sync", shown.front().id});
    ASSERT_TRUE(waitUntil([] { return !test::windowShown(kLibrary); }, kDeadline)) << "the window was not minimised";
    ASSERT_NO_FATAL_FAILURE(clickLibraryLink());
    EXPECT_TRUE(waitUntil([] { return test::windowShown(kLibrary); }, kDeadline)) << "the library stayed minimised";
}

}  // namespace
}  // namespace tovra
