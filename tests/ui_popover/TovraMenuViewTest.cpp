#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "tests/ui_popover/PopoverFixture.h"
#include "ui/chrome/Theme.h"
#include "ui/popover/CategoryPills.h"
#include "ui/popover/MenuSections.h"
#include "ui/popover/SearchField.h"
#include "ui/popover/StatusDot.h"
#include "ui/popover/SymbolButton.h"

namespace tovra {
namespace {

using MenuPresenter::FooterAction;
using test::ids;
using test::waitFor;

class TovraMenuViewTest : public test::PopoverTest {
protected:
    QString footerCount() const {
        return view->footer()->countLabel() ? view->footer()->countLabel()->text() : QString();
    }
    void clickFooter(FooterAction action) {
        SymbolButton* button = view->footer()->button(action);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QString emptyMessage() const { return view->list()->emptyState()->message(); }
};

// The links' help names the gallery's and the shelf's global shortcuts as bound now, and
// follows a change at once.
TEST_F(TovraMenuViewTest, TheLinksNameTheShortcutsAsBoundNow) {
    open();
    const auto tooltip = [&](FooterAction action) { return view->footer()->button(action)->toolTip(); };
    EXPECT_EQ(tooltip(FooterAction::gallery), QStringLiteral("Gallery \u2014 Open the gallery (Alt+Super+V)"));
    EXPECT_EQ(tooltip(FooterAction::pin), QStringLiteral("Pin \u2014 Toggle the pinned shelf (Alt+Super+S)"));
    settings.setShortcutBinding(QStringLiteral("toggleShelf"), QStringLiteral("Ctrl+Alt+G"));
    settings.setShortcutBinding(QStringLiteral("toggleFloatingShelf"), QString());
    EXPECT_EQ(tooltip(FooterAction::gallery), QStringLiteral("Gallery \u2014 Open the gallery (Ctrl+Alt+G)"));
    EXPECT_EQ(tooltip(FooterAction::pin), QStringLiteral("Pin \u2014 Toggle the pinned shelf"));
}

TEST_F(TovraMenuViewTest, IsExactlyThePopoversWidthAndFocusesTheSearchOnOpen) {
    storeText("one");
    const auto editor = FakeFrontmostApplication::makeApplication("org.gnome.TextEditor", "Text Editor", 42, 7);
    frontmost.setFrontmost(editor);
    open();
    EXPECT_EQ(view->width(), 372);
    EXPECT_EQ(view->sizeHint().width(), 372);
    EXPECT_EQ(view->list()->height(), 340);
    EXPECT_TRUE(view->searchField()->lineEdit()->hasFocus());
    EXPECT_EQ(view->searchField()->lineEdit()->placeholderText(), "Search clips\u2026");
    ASSERT_TRUE(controller->pasteTarget().has_value()) << "opening remembers the application in front";
    EXPECT_EQ(*controller->pasteTarget(), editor);
    // The query is never narrowed by kind.
    for (const auto& kind : held->kinds) EXPECT_FALSE(kind.has_value());
    // Choosing a filter leaves the keyboard with the search field.
    ASSERT_TRUE(waitFor([&] { return view->pills()->buttons().size() >= 2u; }));
    QTest::mouseClick(view->pills()->buttons()[1], Qt::LeftButton);
    EXPECT_TRUE(view->searchField()->lineEdit()->hasFocus());
}

TEST_F(TovraMenuViewTest, CountReadsOneClipAndNClips) {
    open();
    EXPECT_EQ(footerCount(), "0 clips");
    storeText("first");
    ASSERT_TRUE(waitFor([&] { return view->displayed().size() == 1; }));
    EXPECT_EQ(footerCount(), "1 clip");
    storeText("second");
    storeText("third");
    ASSERT_TRUE(waitFor([&] { return view->displayed().size() == 3; }));
    EXPECT_EQ(footerCount(), "3 clips");
    // The count is the list as searched, not the vault.
    view->setSearchText("second");
    ASSERT_TRUE(waitFor([&] { return view->displayed().size() == 1 && !view->isReloading(); }));
    EXPECT_EQ(footerCount(), "1 clip");
}

TEST_F(TovraMenuViewTest, LockedViewAndItsShortFooter) {
    storeText("kept secret");
    open();
    controller->lock();
    EXPECT_TRUE(view->lockedView()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->list()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->searchField()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->header()->dot()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->header()->cameraButton()->isVisibleTo(view.get()));
    EXPECT_EQ(view->footer()->actions(), (std::vector<FooterAction>{FooterAction::settings, FooterAction::quit}));
    EXPECT_EQ(view->footer()->countLabel(), nullptr) << "no count while locked";
    EXPECT_EQ(view->lockedView()->titleLabel()->text(), "Vault locked");
    EXPECT_EQ(view->lockedView()->explanationLabel()->text(), "Unlock to see your encrypted history.");
    ASSERT_TRUE(waitFor([&] { return view->displayed().empty(); })) << "locking empties the list";
    EXPECT_EQ(calls.dismiss, 0) << "locking keeps the popover open";

    // A refused unlock shows its error in the danger colour; the button stays.
    protector->setRefusesPrompt(true);
    QTest::mouseClick(view->lockedView()->unlockButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return controller->status().startsWith("Unlock failed: "); }));
    EXPECT_EQ(view->lockedView()->explanationLabel()->text(), controller->status());
    EXPECT_EQ(view->lockedView()->explanationLabel()->palette().color(QPalette::WindowText), Theme::danger());
    EXPECT_TRUE(view->lockedView()->unlockButton()->isEnabled());

    // Unlocking brings back the list and the full footer.
    protector->setRefusesPrompt(false);
    QTest::mouseClick(view->lockedView()->unlockButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return controller->isUnlocked() && view->displayed().size() == 1; }));
    EXPECT_TRUE(view->list()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->lockedView()->isVisibleTo(view.get()));
    EXPECT_EQ(view->footer()->actions().size(), 6u);
    EXPECT_EQ(footerCount(), "1 clip");
}

TEST_F(TovraMenuViewTest, EachEmptyMessageWithItsExactText) {
    storeText("alpha");
    open();
    const struct {
        QString search;
        std::optional<SmartCategory> category;
        QString message;
        QString symbol;
    } cases[] = {
        {"zzz", std::nullopt, "No matches for \u201Czzz\u201D", "magnifyingglass"},
        {"   ", std::nullopt, "No matches for \u201C   \u201D", "magnifyingglass"},
        {"zzz", SmartCategory::code, "No matches for \u201Czzz\u201D", "magnifyingglass"},
        {"", SmartCategory::screenshots, "No screenshots yet", "tray"},
        {"", SmartCategory::links, "No links yet", "tray"},
        {"", SmartCategory::colors, "No colors yet", "tray"},
    };
    for (const auto& c : cases) {
        view->setSearchText(c.search);
        view->selectCategory(c.category);
        ASSERT_TRUE(settled());
        if (c.search == "   ") {
            // Spaces alone list the newest clips (the controller trims), so this one is not empty.
            EXPECT_EQ(view->displayed().size(), 1u);
            continue;
        }
        EXPECT_TRUE(view->displayed().empty()) << c.message.toStdString();
        EXPECT_TRUE(view->list()->emptyState()->isVisibleTo(view.get()));
        EXPECT_EQ(emptyMessage(), c.message);
        EXPECT_EQ(view->list()->emptyState()->symbol(), c.symbol);
    }
}

TEST_F(TovraMenuViewTest, NothingCapturedHasNoPillsRowAtAll) {
    open();
    EXPECT_TRUE(view->displayed().empty());
    EXPECT_FALSE(view->showsPills());
    EXPECT_EQ(emptyMessage(), "Nothing captured yet \u2014 copy something");
    EXPECT_EQ(view->list()->emptyState()->symbol(), "tray");
    EXPECT_EQ(footerCount(), "0 clips");

    storeText("now there is one");
    ASSERT_TRUE(waitFor([&] { return view->showsPills(); }));
    ASSERT_EQ(view->pills()->buttons().size(), 2u);
    EXPECT_EQ(view->pills()->buttons()[0]->pill().title, "All");
    EXPECT_TRUE(view->pills()->buttons()[0]->pill().on);
    EXPECT_EQ(view->pills()->buttons()[1]->pill().title, "Text");
}

// The pills row has no scroll bar and never takes the focus: a mouse's plain wheel, turned
// over the pills, moves the row along to the pills beyond the popover's edge.
TEST(CategoryPillsTest, AVerticalWheelScrollsThePillsSideways) {
    FakeAccessibilityPreferences preferences;
    CategoryPills pills(preferences, 14);
    std::vector<MenuPresenter::Pill> many;
    for (const SmartCategory category : SmartCategories::allCases) {
        const auto text = [](std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); };
        many.push_back({category, text(rawValue(category)), text(title(category))});
    }
    pills.resize(372, pills.height());
    pills.setPills(many);
    pills.show();
    QScrollBar* along = pills.horizontalScrollBar();
    ASSERT_GT(along->maximum(), 60) << "the pills overflow the popover's width";
    // The turn as it reaches the row from the pill under the pointer.
    const QPointF at(5, 5);
    QWheelEvent down(at, pills.viewport()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(pills.viewport(), &down);
    EXPECT_EQ(along->value(), 60);
    QWheelEvent up(at, pills.viewport()->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(pills.viewport(), &up);
    EXPECT_EQ(along->value(), 0);
}

TEST_F(TovraMenuViewTest, RichTextListsUnderTextAndSvgUnderImages) {
    const Clip rich = storeKind("public.rtf", "{\\rtf1\\ansi Hello {\\b bold}}");
    const Clip svg = storeKind("public.svg-image", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    const Clip code = storeText("int main() {\n  return 0;\n}");
    ASSERT_EQ(rich.kind, ClipKind::richText);
    ASSERT_EQ(svg.kind, ClipKind::svg);
    open();
    QStringList titles;
    for (PillButton* pill : view->pills()->buttons()) titles << pill->pill().title;
    EXPECT_EQ(titles, (QStringList{"All", "Text", "Images", "Code"}));

    QTest::mouseClick(view->pills()->button("text"), Qt::LeftButton);
    ASSERT_TRUE(settled());
    EXPECT_EQ(view->category(), SmartCategory::text);
    EXPECT_EQ(ids(view->displayed()), (std::vector<std::int64_t>{rich.id}));
    EXPECT_TRUE(view->pills()->button("text")->pill().on);
    EXPECT_FALSE(view->pills()->button("all")->pill().on);

    QTest::mouseClick(view->pills()->button("images"), Qt::LeftButton);
    ASSERT_TRUE(settled());
    EXPECT_EQ(ids(view->displayed()), (std::vector<std::int64_t>{svg.id}));

    // Choosing the pill that is on keeps it on; "All" clears the selection.
    QTest::mouseClick(view->pills()->button("images"), Qt::LeftButton);
    EXPECT_EQ(view->category(), SmartCategory::images);
    QTest::mouseClick(view->pills()->button("all"), Qt::LeftButton);
    ASSERT_TRUE(settled());
    EXPECT_EQ(view->category(), std::nullopt);
    EXPECT_EQ(view->displayed().size(), 3u);
    (void)code;
}

TEST_F(TovraMenuViewTest, OutOfOrderAnswersKeepTheNewest) {
    const Clip apple = storeText("apple pie");
    const Clip apricot = storeText("apricot jam");
    const Clip banana = storeText("banana split");
    held->holding = true;
    open();  // pending[0]: the opening reload, ""
    view->setSearchText("a");    // pending[1]
    view->setSearchText("ap");   // pending[2]
    view->setSearchText("apr");  // pending[3]
    ASSERT_EQ(held->pending.size(), 4u);
    EXPECT_EQ(held->pending[3].text, "apr");

    // The newest answer lands first; the older ones arrive after it and change nothing,
    // nor does the empty answer of a query that was cancelled meanwhile.
    held->release(3);
    ASSERT_TRUE(waitFor([&] { return !view->isReloading(); }));
    EXPECT_EQ(ids(view->displayed()), (std::vector<std::int64_t>{apricot.id}));
    held->release(1);
    held->release(2, std::vector<Clip>{});
    held->release(0);
    QTest::qWait(50);
    EXPECT_EQ(ids(view->displayed()), (std::vector<std::int64_t>{apricot.id}));
    EXPECT_EQ(view->footer()->countLabel()->text(), "1 clip");

    // An edit of the clips reloads too, with the text as it is now.
    controller->setPinned({apple.id}, true);  // pending[4]
    ASSERT_TRUE(waitFor([&] { return held->pending.size() == 5; }));
    view->setSearchText("ban");  // pending[5]
    held->release(5);
    ASSERT_TRUE(waitFor([&] { return !view->isReloading(); }));
    held->release(4);
    QTest::qWait(50);
    EXPECT_EQ(ids(view->displayed()), (std::vector<std::int64_t>{banana.id}));
}

// Without a search a copy lists the newest clips the controller published, and nothing is read
// again. Copies while a search is read leave that read to land and read once more after it,
// however many they were: each used to start a read of its own beside it. Once its answer is
// listed, the copies the search finds join it.
TEST_F(TovraMenuViewTest, CopiesListTheNewestClipsOrReadTheSearchOnceMoreAfterIt) {
    storeText("one");
    open();
    held->holding = true;
    storeText("two");
    storeText("three");
    EXPECT_TRUE(held->pending.empty()) << "a copy read the newest clips again";
    EXPECT_EQ(ids(view->displayed()), ids(controller->recentClips()));
    EXPECT_EQ(view->displayed().size(), 3u);

    view->setSearchText("f");
    ASSERT_EQ(held->pending.size(), 1u);
    storeText("four");
    storeText("five");
    EXPECT_EQ(held->pending.size(), 1u) << "a copy read beside the running read";
    held->release(0);
    ASSERT_TRUE(waitFor([&] { return held->pending.size() == 2u; }));
    held->release(1);
    ASSERT_TRUE(settled());
    EXPECT_EQ(view->displayed().size(), 2u);  // four and five
    QTest::qWait(20);
    EXPECT_EQ(held->pending.size(), 2u);

    // With the search's answer listed, the copies it finds join it and nothing is read again.
    const Clip fig = storeText("fig");
    storeText("grape");
    ASSERT_TRUE(waitFor([&] { return view->displayed().size() == 3u; }));
    QTest::qWait(20);
    EXPECT_EQ(view->displayed().front().id, fig.id);
    EXPECT_EQ(view->displayed().size(), 3u);
    EXPECT_EQ(held->pending.size(), 2u);
}

TEST_F(TovraMenuViewTest, OpensWithThePublishedNewestClipsAndThenAppliesItsOwnAnswer) {
    const Clip older = storeText("older");
    const Clip newer = storeText("newer");
    held->holding = true;
    open();
    ASSERT_EQ(held->pending.size(), 1u);
    EXPECT_TRUE(view->isReloading());
    // Listed before the answer: no empty list (and no "Nothing captured yet") while it runs.
    EXPECT_EQ(ids(view->displayed()), ids(controller->recentClips()));
    EXPECT_EQ(view->displayed().size(), 2u);
    EXPECT_EQ(view->footer()->countLabel()->text(), "2 clips");
    // The answer is what stays, even when it differs from what was published.
    held->release(0, std::vector<Clip>{older});
    ASSERT_TRUE(waitFor([&] { return !view->isReloading(); }));
    EXPECT_EQ(ids(view->displayed()), (std::vector<std::int64_t>{older.id}));
    (void)newer;
}

// Unlocking from the open popover lists the newest clips the controller published at once,
// instead of "Nothing captured yet" and "0 clips" until an answer of its own.
TEST_F(TovraMenuViewTest, UnlockingListsThePublishedNewestClipsAtOnce) {
    const Clip kept = storeText("kept");
    open();
    ASSERT_TRUE(waitFor([&] { return !view->isReloading(); }));
    controller->lock();
    ASSERT_TRUE(waitFor([&] { return view->displayed().empty(); }));
    held->holding = true;
    QTest::mouseClick(view->lockedView()->unlockButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return controller->isUnlocked() && !controller->recentClips().empty(); }));
    EXPECT_EQ(ids(view->displayed()), (std::vector<std::int64_t>{kept.id}));
    EXPECT_EQ(footerCount(), "1 clip");
    // A search typed meanwhile is not overwritten by the newest clips.
    view->setSearchText("nothing like it");
    held->release(held->pending.size() - 1, std::vector<Clip>{});
    ASSERT_TRUE(waitFor([&] { return !view->isReloading(); }));
    EXPECT_TRUE(view->displayed().empty());
}

TEST_F(TovraMenuViewTest, FooterLinksCloseThePopoverFirstSettingsAndLockDoNot) {
    storeText("x");
    open();
    const struct {
        FooterAction action;
        std::vector<std::string> order;
    } cases[] = {
        {FooterAction::gallery, {"dismiss", "shelf"}},
        {FooterAction::library, {"dismiss", "library"}},
        {FooterAction::pin, {"dismiss", "pinboard"}},
        {FooterAction::settings, {"settings"}},
        {FooterAction::quit, {"quit"}},
    };
    for (const auto& c : cases) {
        calls = {};
        clickFooter(c.action);
        EXPECT_EQ(calls.order, c.order);
    }
    // Ctrl+Q quits through the same path.
    calls = {};
    QTest::keyClick(view->searchField()->lineEdit(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(calls.order, (std::vector<std::string>{"quit"}));

    calls = {};
    clickFooter(FooterAction::lock);
    EXPECT_FALSE(controller->isUnlocked());
    EXPECT_TRUE(calls.order.empty()) << "the popover stays open and turns to the locked view";
    EXPECT_TRUE(view->lockedView()->isVisibleTo(view.get()));
}

TEST_F(TovraMenuViewTest, HeaderFollowsCapture) {
    storeText("x");
    open();
    ASSERT_TRUE(controller->isCapturing());
    EXPECT_EQ(view->header()->statusLabel()->text(), "Capturing");
    EXPECT_TRUE(view->header()->dot()->isActive());
    EXPECT_EQ(view->header()->pauseButton()->symbol(), "pause.fill");
    EXPECT_EQ(view->header()->pauseButton()->toolTip(), "Pause capture");
    EXPECT_EQ(view->header()->cameraButton()->toolTip(), "Capture a screenshot");

    QTest::mouseClick(view->header()->pauseButton(), Qt::LeftButton);
    EXPECT_FALSE(controller->isCapturing());
    EXPECT_EQ(view->header()->statusLabel()->text(), "Paused");
    EXPECT_FALSE(view->header()->dot()->isActive());
    EXPECT_FALSE(view->header()->dot()->isBreathing());
    EXPECT_EQ(view->header()->pauseButton()->symbol(), "play.fill");
    EXPECT_EQ(view->header()->pauseButton()->toolTip(), "Resume capture");
}

TEST_F(TovraMenuViewTest, TypingClearingAndTheClearButton) {
    storeText("findable");
    open();
    EXPECT_FALSE(view->searchField()->clearButton()->isVisibleTo(view.get()));
    QTest::keyClicks(view->searchField()->lineEdit(), "find");
    EXPECT_EQ(view->searchText(), "find");
    EXPECT_EQ(view->searchKey(), "find|all");
    EXPECT_TRUE(view->searchField()->clearButton()->isVisibleTo(view.get()));
    ASSERT_TRUE(settled());
    EXPECT_EQ(view->displayed().size(), 1u);
    QTest::mouseClick(view->searchField()->clearButton(), Qt::LeftButton);
    EXPECT_EQ(view->searchText(), "");
    EXPECT_TRUE(view->searchField()->lineEdit()->hasFocus()) << "clearing leaves the focus in the field";
    EXPECT_FALSE(view->searchField()->clearButton()->isVisibleTo(view.get()));
}

TEST_F(TovraMenuViewTest, AThousandClipsUseOnlyTheRowsInView) {
    open();
    std::vector<Clip> many;
    for (int i = 0; i < 1000; ++i) {
        Clip clip;
        clip.id = i + 1;
        clip.preview = "clip " + std::to_string(i);
        clip.capturedAt = clock.now();
        many.push_back(clip);
    }
    view->list()->setClips(many);
    const std::size_t inView = view->list()->visibleRows().size();
    EXPECT_LE(inView, 9u);
    EXPECT_EQ(view->list()->rowWidgetCount(), inView);
    view->list()->scrollToIndex(500);
    const auto rows = view->list()->visibleRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front()->clip().id, 501);
    EXPECT_LE(view->list()->rowWidgetCount(), inView + 1);
}

}  // namespace
}  // namespace tovra
