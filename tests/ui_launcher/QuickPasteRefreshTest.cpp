// Searching, refreshing, clamping, stale answers, lock and bad input.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScrollBar>
#include <QStyleHints>

#include <algorithm>

#include "tests/ui_launcher/LauncherFixture.h"
#include "ui/chrome/LockedView.h"
#include "ui/launcher/LauncherRows.h"
#include "ui/clip/ThumbnailLoader.h"
#include "ui/launcher/LauncherThumbnails.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;
using test::itemOf;
using test::waitFor;
using test::withoutMarker;

class QuickPasteRefreshTest : public test::LauncherTest {};

TEST_F(QuickPasteRefreshTest, OpensOnTheNewestClipsWithTheFirstRowSelected) {
    const auto clips = storeTexts({"one", "two", "three"});
    open(3);
    EXPECT_EQ(resultPreviews(), (std::vector<std::string>{"three", "two", "one"}));
    EXPECT_EQ(state().selection(), 0);
    EXPECT_TRUE(view().showsList());
    EXPECT_TRUE(view().listModel().header(0).has_value()) << "the first row always has a header";
    EXPECT_EQ(view().listModel().header(1), std::nullopt);
    EXPECT_EQ(view().hintsBar().count(), "3");
    EXPECT_EQ(state().refreshKey(), "|all");
    state().chooseCategory(SmartCategory::screenshots);
    EXPECT_EQ(state().refreshKey(), "|screenshots");
}

// Every opening has the newest clips on its list before its window is on screen (no event
// loop turn between show() and the first paint), and they are what a read of the vault
// gives, also after captures, pins and deletes made while the launcher was closed.
TEST_F(QuickPasteRefreshTest, EveryOpeningShowsTheNewestClipsAtOnce) {
    const auto clips = storeTexts({"one", "two", "three"});
    const auto has = [&](const std::string& text) {
        const auto newest = test::previews(controller->recentClips());
        return std::find(newest.begin(), newest.end(), text) != newest.end();
    };
    struct Step {
        const char* name;
        std::function<void()> change;
        std::function<bool()> landed;  // the controller has taken the change in
    };
    const std::vector<Step> steps{
        {"the first opening", [] {}, [&] { return controller->recentClips().size() == 3; }},
        {"a capture while closed", [&] { storeText("four"); }, [&] { return has("four"); }},
        {"a pin while closed", [&] { controller->togglePin(clips[0]); },
         [&] { return !controller->recentClips().empty() && controller->recentClips().front().pinned; }},
        {"a delete while closed", [&] { controller->deleteClip(clips[1]); }, [&] { return !has("two"); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        ASSERT_TRUE(waitFor(step.landed));
        auto read = controller->query("", std::nullopt);
        ASSERT_TRUE(test::settle(read));
        const std::vector<std::string> newest = test::previews(read.result());
        ASSERT_EQ(test::previews(controller->recentClips()), newest);
        launcher->show();
        EXPECT_EQ(resultPreviews(), newest);
        EXPECT_TRUE(state().answered());
        EXPECT_TRUE(view().showsList());
        EXPECT_EQ(view().listModel().rowCount(), static_cast<int>(newest.size()));
        EXPECT_EQ(state().selection(), 0);
        settleFor(30ms);
        EXPECT_EQ(resultPreviews(), newest) << "nothing else lands afterwards";
        launcher->hide();
    }
}

TEST_F(QuickPasteRefreshTest, ANewSearchKeepsTheSelectedIndexClampedToTheResults) {
    storeTexts({"apple 1", "apple 2", "banana", "apple 3", "cherry"});
    open(5);
    state().moveSelection(2);
    type("apple");
    ASSERT_TRUE(waitForRows(3));
    EXPECT_EQ(state().selection(), 2) << "the position survives when it still exists";
    view().searchField().setText("banana");
    ASSERT_TRUE(waitForRows(1));
    EXPECT_EQ(state().selection(), 0);
    view().searchField().setText("   ");
    ASSERT_TRUE(waitForRows(5));
    view().searchField().setText("zzz");
    ASSERT_TRUE(waitForRows(0));
    EXPECT_EQ(view().emptyState().state().message, "No matches");
    EXPECT_EQ(view().hintsBar().count(), "");
    view().clearButton().click();
    EXPECT_EQ(state().query(), "");
    EXPECT_EQ(view().searchField().text(), "");
    ASSERT_TRUE(waitForRows(5));
}

// A new text's answer paints its first screenful while the rest is read, then the whole answer
// extends it below with the same clips first. Never an empty state for a moment (a category
// none of the first clips belongs to), nor a highlight pulled up (one below the first screenful).
TEST_F(QuickPasteRefreshTest, ANewTextShowsItsFirstScreenfulAheadOfTheRestWithoutAFlicker) {
    std::vector<std::string> texts{"https://example.com/note"};
    for (int i = 0; i < 30; ++i) texts.push_back("note " + std::to_string(i));
    storeTexts(texts);
    const std::size_t head = QuickPasteState::firstScreenClips;
    struct Case {
        const char* name;
        std::optional<SmartCategory> category;
        int selection;            // highlighted before the text is typed
        std::size_t whole;        // rows of the whole answer
        bool firstScreenfulShown;  // whether the head is painted first
    };
    for (const Case& c : {Case{"all kinds", std::nullopt, 3, 31, true},
                          Case{"links only: none among the first clips", SmartCategory::links, 0, 1, false},
                          Case{"highlight below the first screenful", std::nullopt, 20, 31, false}}) {
        SCOPED_TRACE(c.name);
        open(31);
        state().chooseCategory(c.category);
        ASSERT_TRUE(waitFor([&] { return state().results().size() == (c.category ? 1u : 31u); }));
        state().moveSelection(c.selection);
        ASSERT_EQ(state().selection(), c.selection);
        // Each list shown once the text changed (a repeat of the same list is no change).
        const std::vector<std::string> before = resultPreviews();
        std::vector<std::vector<std::string>> shown;
        const auto connection = QObject::connect(&state(), &QuickPasteState::listChanged, [&] {
            const std::vector<std::string>& last = shown.empty() ? before : shown.back();
            if (resultPreviews() != last) shown.push_back(resultPreviews());
        });
        view().searchField().setText("note");
        // The list may hold as many rows before the answer as after it: what is awaited is the
        // whole answer itself.
        ASSERT_TRUE(waitFor([&] { return !state().searching(); }));
        ASSERT_TRUE(waitForRows(c.whole));
        settleFor(std::chrono::milliseconds(30));
        QObject::disconnect(connection);
        const std::vector<std::string> whole = resultPreviews();
        EXPECT_EQ(shown.empty() ? before : shown.back(), whole);
        for (const auto& list : shown) EXPECT_FALSE(list.empty()) << "an empty list was shown on the way";
        if (c.firstScreenfulShown) {
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_EQ(shown[0], std::vector<std::string>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(head)));
        } else {
            EXPECT_LE(shown.size(), 1u) << "only the whole answer replaces the list";
        }
        EXPECT_EQ(state().selection(), std::min<int>(c.selection, static_cast<int>(c.whole) - 1));
        view().searchField().setText("");
        launcher->hide();
    }
}

TEST_F(QuickPasteRefreshTest, AnAnswerOvertakenByANewerSearchIsDropped) {
    storeTexts({"alpha", "alphabet", "beta"});
    open(3);
    for (int round = 0; round < 20; ++round) {
        view().searchField().setText("al");
        const QUuid first = state().requestID();
        view().searchField().setText("alphab");
        EXPECT_NE(state().requestID(), first);
        ASSERT_TRUE(waitForRows(1));
        settleFor(20ms);
        EXPECT_EQ(resultPreviews(), (std::vector<std::string>{"alphabet"})) << round;
        view().searchField().setText("");
        ASSERT_TRUE(waitForRows(3));
    }
}

// Return or Ctrl+digit typed before the search for the text has answered picks from that
// answer, not from the list still on screen (another text's, whose rows the user never meant).
// The launcher closes at once all the same: what is typed next goes to the program in front.
TEST_F(QuickPasteRefreshTest, APickTypedBeforeTheSearchAnswersTakesItsRowFromTheAnswer) {
    storeTexts({"alpha one", "alpha two", "beta"});
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::string pasted;
    };
    const Case cases[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, "alpha two"},
        {"Ctrl+2", Qt::Key_2, Qt::ControlModifier, "alpha one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(3);
        const int posted = keyboard.pastesPosted();
        view().searchField().setText("alpha");
        ASSERT_TRUE(state().searching());
        const auto writes = pasteboard.writes().size();
        const QPointer<QuickPasteView> shown = launcher->view();
        EXPECT_TRUE(press(c.key, c.modifiers));
        EXPECT_FALSE(launcher->isVisible());
        EXPECT_EQ(pasteboard.writes().size(), writes) << "nothing is picked from the list that was on screen";
        // Keys the user typed right after it, already on their way to the closing launcher,
        // are not in its next opening's search.
        if (shown) QTest::keyClicks(&shown->searchField(), "hi");
        ASSERT_TRUE(driveUntil([&] { return keyboard.pastesPosted() > posted; }));
        EXPECT_EQ(withoutMarker(pasteboard.content()),
                  std::vector<PasteboardItem>{itemOf(PasteAction::plainTextType, c.pasted)});
        toasts.shown.clear();
    }
    open(3);
    EXPECT_TRUE(view().searchField().text().isEmpty()) << view().searchField().text().toStdString();
}

// A command for the highlighted clip typed before the search for the text has answered (and the
// keys for the list after it) waits for that answer, and acts on its row: the list still on
// screen is another text's, and its highlighted row (here a clip the search does not find) was
// deleted, pinned or pasted instead.
TEST_F(QuickPasteRefreshTest, AClipCommandTypedBeforeTheSearchAnswersActsOnTheAnswersRow) {
    const auto clipNamed = [&](const std::string& text) -> std::optional<Clip> {
        for (const Clip& clip : controller->recentClips())
            if (clip.preview == text) return clip;
        return std::nullopt;
    };
    using Keys = std::vector<std::pair<int, Qt::KeyboardModifiers>>;
    struct Case {
        const char* word;
        Keys keys;
        std::function<bool(const std::string& found, const std::string& onScreen)> done;
    };
    const int posted = keyboard.pastesPosted();
    const Case cases[] = {
        {"palette", Keys{{Qt::Key_K, Qt::ControlModifier}, {Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}},
         [&](const std::string& found, const std::string&) {
             return keyboard.pastesPosted() > posted && test::lastWrittenText(pasteboard) == found;
         }},
        {"deleted", Keys{{Qt::Key_Delete, Qt::ControlModifier}},
         [&](const std::string& found, const std::string& onScreen) { return !clipNamed(found) && clipNamed(onScreen); }},
        {"pinned", Keys{{Qt::Key_P, Qt::ControlModifier}},
         [&](const std::string& found, const std::string& onScreen) {
             return clipNamed(found) && clipNamed(found)->pinned && !clipNamed(onScreen)->pinned;
         }},
    };
    std::size_t stored = 0;
    for (const Case& c : cases) {  // the pinned one last: it would top the next list
        SCOPED_TRACE(c.word);
        const std::string found = std::string(c.word) + " match";
        const std::string onScreen = std::string("newest ") + std::to_string(stored);
        storeTexts({std::string(c.word) + " older", found, onScreen});
        stored += 3;
        open(stored);
        ASSERT_EQ(state().selectedClip()->preview, onScreen);
        view().searchField().setText(QString::fromStdString(c.word));
        ASSERT_TRUE(state().searching());
        for (const auto& [key, modifiers] : c.keys) EXPECT_TRUE(press(key, modifiers));
        ASSERT_TRUE(driveUntil([&] { return c.done(found, onScreen); }));
        launcher->hide();
        if (std::string(c.word) == "deleted") --stored;
    }

    // Escape after a waiting Ctrl+K takes the palette back, as it would close the open palette:
    // the launcher stays, and so does every clip.
    open(stored);
    view().searchField().setText("pinned");
    ASSERT_TRUE(state().searching());
    EXPECT_TRUE(press(Qt::Key_K, Qt::ControlModifier));
    EXPECT_TRUE(press(Qt::Key_Escape));
    ASSERT_TRUE(waitFor([&] { return !launcher->isVisible() || !state().searching(); }));
    settleFor(std::chrono::milliseconds(50));
    ASSERT_TRUE(launcher->isVisible());
    EXPECT_FALSE(state().showPalette());
}

// The second click of a double click on a palette row falls through the closing palette onto
// the list: it pastes nothing.
TEST_F(QuickPasteRefreshTest, ADoubleClickOnAPaletteRowActsOnceAndPastesNothing) {
    QStyleHints& hints = *QGuiApplication::styleHints();
    const int interval = hints.mouseDoubleClickInterval();
    hints.setMouseDoubleClickInterval(60000);  // however slow the machine
    storeTexts({"older", "newest"});
    open(2);
    state().openPalette();
    const auto rows = state().paletteActions();
    const auto favourite = std::find_if(rows.begin(), rows.end(), [](const LauncherText::PaletteRow& row) {
        return row.command == LauncherText::PaletteCommand::togglePin;
    });
    ASSERT_NE(favourite, rows.end());
    state().clickPaletteRow(static_cast<int>(favourite - rows.begin()));
    EXPECT_FALSE(state().showPalette());
    const auto writes = pasteboard.writes().size();
    state().clickRow(0);
    QTest::qWait(50);
    EXPECT_TRUE(launcher->isVisible());
    EXPECT_EQ(pasteboard.writes().size(), writes);
    hints.setMouseDoubleClickInterval(interval);
}

TEST_F(QuickPasteRefreshTest, ARefreshFromANewCaptureKeepsTheHighlightedClipByItsId) {
    const auto clips = storeTexts({"one", "two", "three"});
    open(3);
    state().moveSelection(1);
    ASSERT_EQ(state().selectedClip()->preview, "two");
    storeText("four");  // captured while the launcher is open: lands on top
    ASSERT_TRUE(waitForRows(4));
    EXPECT_EQ(state().selection(), 2);
    EXPECT_EQ(state().selectedClip()->id, clips[1].id);
    press(Qt::Key_Return);
    ASSERT_TRUE(driveUntil([&] { return keyboard.pastesPosted() == 1; }));
    EXPECT_EQ(test::lastWrittenText(pasteboard), "two") << "Return pastes the clip that was highlighted";
}

// A copy landing while the launcher is open leaves the list where the user scrolled it, also
// away from the selection (it is not brought back to the selected row), and the selection
// stays on its clip.
TEST_F(QuickPasteRefreshTest, ARefreshFromANewCaptureLeavesTheListWhereItWasScrolled) {
    struct Case {
        const char* name;
        bool scrolledToTheEnd;
    };
    std::size_t stored = 0;
    for (const Case& c : {Case{"scrolled to the end", true}, Case{"at the top", false}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> texts;
        for (int i = 0; i < 30; ++i) texts.push_back(c.name + std::string(" ") + std::to_string(i));
        storeTexts(texts);
        stored += texts.size();
        open(stored);
        state().moveSelection(4);
        const std::int64_t selected = state().selectedClip()->id;
        QScrollBar& bar = *view().list().verticalScrollBar();
        bar.setValue(c.scrolledToTheEnd ? bar.maximum() : 0);
        const int scrolled = bar.value();
        const Clip copied = storeText(std::string(c.name) + " arrives");
        ASSERT_TRUE(waitForRows(++stored));
        EXPECT_EQ(state().selectedClip()->id, selected);
        EXPECT_EQ(bar.value(), scrolled) << "the list moved to the selection";
        EXPECT_EQ(view().listModel().clip(0)->id, copied.id);
        press(Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&] { return !launcher->isVisible(); }));
    }
}

// A selected row the user can see is still seen after copies land above it and push it down:
// the list moves no further than keeps it whole in view, and Return pastes what is shown.
TEST_F(QuickPasteRefreshTest, CopiesLandingAboveKeepASeenSelectionInView) {
    std::vector<std::string> texts;
    for (int i = 0; i < 30; ++i) texts.push_back("row " + std::to_string(i));
    storeTexts(texts);
    open(texts.size());
    const QRect viewport = view().list().viewport()->rect();
    state().moveSelection(12);
    ASSERT_TRUE(waitFor([&] { return !view().list().isScrolling(); }));
    // The user scrolls the selected row down to the bottom edge.
    QScrollBar& bar = *view().list().verticalScrollBar();
    bar.setValue(bar.value() + view().list().rowRect(state().selection()).bottom() - viewport.bottom());
    ASSERT_TRUE(viewport.contains(view().list().rowRect(state().selection())));
    ASSERT_FALSE(viewport.contains(view().list().rowRect(state().selection() + 1)));
    const int scrolled = bar.value();
    const Clip selected = *state().selectedClip();
    for (int i = 0; i < 3; ++i) {
        storeText("arrives " + std::to_string(i));
        ASSERT_TRUE(waitForRows(texts.size() + std::size_t(i) + 1));
        EXPECT_EQ(state().selectedClip()->id, selected.id);
        EXPECT_TRUE(viewport.contains(view().list().rowRect(state().selection()))) << "after copy " << i;
    }
    EXPECT_GT(bar.value(), scrolled);
    EXPECT_LT(bar.value() - scrolled, viewport.height() / 2) << "the list moved more than the copies took";
    press(Qt::Key_Return);
    ASSERT_TRUE(driveUntil([&] { return keyboard.pastesPosted() == 1; }));
    EXPECT_EQ(test::lastWrittenText(pasteboard), selected.preview);
}

// With a search's answer listed, the copies it finds join it where a read would list them, in
// its category only if they are of its kinds, and the search is not run again over the vault.
TEST_F(QuickPasteRefreshTest, CopiesTheListedSearchFindsJoinIt) {
    storeTexts({"alpha one", "beta"});
    open(2);
    type("alpha");
    ASSERT_TRUE(waitFor([&] { return state().answered() && state().results().size() == 1; }));
    const QUuid searched = state().requestID();
    storeText("alpha two");
    storeText("gamma");
    ASSERT_TRUE(waitForRows(2));
    settleFor(20ms);
    EXPECT_EQ(resultPreviews(), (std::vector<std::string>{"alpha two", "alpha one"}));
    EXPECT_EQ(state().requestID(), searched) << "the search ran again";
    EXPECT_EQ(state().selectedClip()->preview, "alpha one") << "the highlighted clip moved";

    state().chooseCategory(SmartCategory::links);
    ASSERT_TRUE(waitFor([&] { return state().answered() && state().results().empty() && !state().searching(); }));
    storeText("alpha three");
    storeText("https://alpha.example.com/");
    ASSERT_TRUE(waitForRows(1));
    settleFor(20ms);
    EXPECT_EQ(resultPreviews(), (std::vector<std::string>{"https://alpha.example.com/"}));
}

// A row chosen while a refresh is on its way stays chosen when the refresh lands: Ctrl+P, Down
// and Ctrl+P in quick succession pin two clips, not one twice.
TEST_F(QuickPasteRefreshTest, ARowChosenWhileARefreshRunsStaysChosenWhenItLands) {
    const auto clips = storeTexts({"one", "two", "three"});
    open(3);
    ASSERT_EQ(state().selectedClip()->preview, "three");
    bool moved = false;
    QObject guard;
    QObject::connect(controller.get(), &ClipboardController::recentClipsChanged, &guard, [&] {
        // After the launcher's own slot: its refresh has started and not yet answered.
        if (std::exchange(moved, true)) return;
        state().moveSelection(1);
    });
    controller->togglePin(*state().selectedClip());
    ASSERT_TRUE(waitFor([&] { return moved && !state().results().empty() && state().results().front().pinned; }));
    settleFor(50ms);
    EXPECT_EQ(state().selectedClip()->id, clips[1].id) << state().selectedClip()->preview;
}

TEST_F(QuickPasteRefreshTest, AClipDeletedElsewhereMovesTheSelectionWithoutPasting) {
    const auto clips = storeTexts({"one", "two", "three"});
    open(3);
    state().moveSelection(2);
    ASSERT_EQ(state().selectedClip()->id, clips[0].id);
    controller->deleteClip(clips[0]);
    ASSERT_TRUE(waitForRows(2));
    EXPECT_EQ(state().selection(), 1);
    EXPECT_EQ(state().selectedClip()->preview, "two");
    settleFor(300ms);
    EXPECT_EQ(keyboard.pasteAttempts(), 0);
    EXPECT_TRUE(pasteboard.writes().empty());
    EXPECT_TRUE(launcher->isVisible());
}

TEST_F(QuickPasteRefreshTest, InSnippetModeARefreshResetsTheSelection) {
    ASSERT_TRUE(test::settle(controller->createSnippet("a1", "", "x")));
    ASSERT_TRUE(test::settle(controller->createSnippet("a2", "", "y")));
    storeTexts({"one"});
    open(1);
    ASSERT_TRUE(waitFor([&] { return state().snippets().size() == 2; }));
    type(";");
    state().moveSelection(1);
    ASSERT_EQ(state().selection(), 1);
    storeText("two");
    EXPECT_TRUE(waitFor([&] { return state().selection() == 0; }));
}

TEST_F(QuickPasteRefreshTest, ACategoryKeepsOnlyItsKinds) {
    storeTexts({"plain words", "https://example.com/page", "mail@example.com"});
    open(3);
    struct Row {
        std::optional<SmartCategory> category;
        std::vector<std::string> expected;
    };
    for (const Row& row : {Row{SmartCategory::links, {"https://example.com/page"}}, Row{SmartCategory::emails, {"mail@example.com"}},
                           Row{SmartCategory::text, {"plain words"}}, Row{SmartCategory::images, {}}}) {
        state().chooseCategory(row.category);
        ASSERT_TRUE(waitFor([&] { return resultPreviews() == row.expected; }))
            << (row.expected.empty() ? "" : row.expected[0]);
    }
}

TEST_F(QuickPasteRefreshTest, LockingEmptiesTheListsClosesThePaletteAndTheLauncher) {
    storeTexts({"one"});
    open(1);
    press(Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(state().showPalette());
    QuickPasteState* stateBefore = &state();
    controller->lock();
    EXPECT_FALSE(launcher->isVisible());
    EXPECT_TRUE(stateBefore->results().empty());
    EXPECT_FALSE(stateBefore->showPalette());
    EXPECT_FALSE(stateBefore->paletteClip().has_value());
}

// A closed launcher keeps no copy of what its last search found: not in its rows, nor in the
// search's answer it listed them from.
TEST_F(QuickPasteRefreshTest, AClosedLauncherHoldsNothingOfItsLastSearch) {
    storeTexts({"alpha one", "alpha two", "beta"});
    open(3);
    type("alpha");
    ASSERT_TRUE(waitFor([&] { return state().answered() && state().results().size() == 2; }));
    ASSERT_TRUE(state().holdsLastAnswer());
    QuickPasteState* closed = &state();
    launcher->hide();
    EXPECT_TRUE(closed->results().empty());
    EXPECT_FALSE(closed->holdsLastAnswer());
    open(3);
}

// Opened while locked, the launcher says the vault is locked (not "start typing"), and keys do
// nothing; its Unlock brings the clips.
TEST_F(QuickPasteRefreshTest, OpeningWhileLockedSaysSoAndKeysDoNothing) {
    storeTexts({"one"});
    controller->lock();
    launcher->show();
    settleFor(100ms);
    EXPECT_TRUE(state().results().empty());
    EXPECT_FALSE(view().showsList());
    ASSERT_TRUE(view().showsLockedState());
    EXPECT_EQ(view().lockedView().titleLabel()->text(), "Vault locked");
    EXPECT_EQ(view().lockedView().explanationLabel()->text(), "Unlock to see your encrypted history.");
    for (auto [key, modifiers] : std::vector<std::pair<int, Qt::KeyboardModifiers>>{
             {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_P, Qt::ControlModifier}, {Qt::Key_Delete, Qt::ControlModifier},
             {Qt::Key_Y, Qt::ControlModifier}, {Qt::Key_1, Qt::ControlModifier}})
        press(key, modifiers);
    EXPECT_TRUE(launcher->isVisible());
    EXPECT_TRUE(quickLook.shown.empty());
    EXPECT_EQ(keyboard.pasteAttempts(), 0);

    QTest::mouseClick(view().lockedView().unlockButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return controller->isUnlocked(); }));
    EXPECT_TRUE(waitForRows(1));
    EXPECT_TRUE(view().showsList());
}

TEST_F(QuickPasteRefreshTest, BadQueriesStayResponsiveAndFindNothingWrong) {
    storeTexts({"alpha", "beta"});
    open(2);
    const QByteArray invalid("\xff\xfe\xc3(\xed\xa0\x80 al", 11);
    const std::vector<QString> queries{QString(10000, u'x'), QString(5000, u'\"') + QStringLiteral("*:("),
                                       QStringLiteral("\x01\x02\x1b[31m\t\r\n"), QString::fromUtf8(invalid),
                                       QStringLiteral("NEAR(alpha beta) OR -\"x"), QString(QChar(0)) + QStringLiteral("al")};
    for (const QString& query : queries) {
        view().searchField().setText(query);
        // Answers come back (possibly empty) and only ever hold stored clips.
        EXPECT_TRUE(waitFor([&] { return state().results().size() <= 2; }, 5000));
        settleFor(50ms);
        for (const auto& preview : resultPreviews()) EXPECT_TRUE(preview == "alpha" || preview == "beta") << preview;
        EXPECT_TRUE(press(Qt::Key_Down));
    }
    view().searchField().setText("");
    EXPECT_TRUE(waitForRows(2)) << "still searching after the bad input";
}

}  // namespace
}  // namespace tovra

namespace tovra {
namespace {

class LauncherThumbnailsTest : public test::LauncherTest {
protected:
    void paintList() { view().list().viewport()->repaint(); }
};

TEST_F(LauncherThumbnailsTest, VisibleRowsLoadTheirPicturesOnceAndSecretsLoadNothing) {
    std::vector<std::string> texts;
    for (int i = 0; i < 30; ++i) texts.push_back("filler " + std::to_string(i));
    storeTexts(texts);
    const Clip secret = storeText("export GITHUB_TOKEN=ghp_aB3dE5fG7hJ9kL1mN3pQ5rS7tU9vW1xY3zA5");
    const Clip color = storeText("#D9F69D");
    ASSERT_EQ(color.kind, ClipKind::color);
    ASSERT_TRUE(secret.containedSecret);
    open(32);
    paintList();

    LauncherThumbnails& thumbnails = view().thumbnails();
    EXPECT_LT(thumbnails.loaderCount(), 15u) << "only the rows on screen load";
    const ThumbnailLoader* swatch = thumbnails.loader(color.id);
    ASSERT_NE(swatch, nullptr);
    EXPECT_TRUE(waitFor([&] { return swatch->swatch().has_value(); })) << "the colour's swatch arrives";
    ASSERT_NE(thumbnails.loader(secret.id), nullptr);
    EXPECT_FALSE(thumbnails.loader(secret.id)->swatch() || thumbnails.loader(secret.id)->image());

    // A refresh that brings the same clips back keeps their loaders (nothing is loaded again).
    storeText("newest");
    ASSERT_TRUE(waitForRows(33));
    paintList();
    EXPECT_EQ(thumbnails.loader(color.id), swatch);
    EXPECT_TRUE(swatch->swatch().has_value());

    // Rows scrolled away let go of theirs.
    view().list().scrollToBottom();
    paintList();
    EXPECT_EQ(thumbnails.loader(color.id), nullptr);
    EXPECT_LT(thumbnails.loaderCount(), 15u);
}

}  // namespace
}  // namespace tovra
