#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMenu>
#include <QStyleHints>
#include <QTest>

#include "tests/support/qt/EachClickItsOwnGesture.h"
#include "tests/support/qt/MnemonicWatch.h"
#include "tests/ui_popover/PopoverFixture.h"
#include "ui/chrome/Theme.h"
#include "ui/popover/SymbolButton.h"

namespace tovra {
namespace {

using test::itemOf;
using test::waitFor;

class ClipRowViewTest : public test::PopoverTest {
protected:
    void SetUp() override {
        PopoverTest::SetUp();
        keyboard.setTrusted(true);
        frontmost.setFrontmost(editor);
    }
    test::EachClickItsOwnGesture gestures;  // unless a test says otherwise

    // A click through the window, so the event finds its widget the way a real one does.
    void clickAt(QWidget* widget, QPoint local) {
        QWindow* window = view->windowHandle();
        ASSERT_NE(window, nullptr);
        const QPoint at = widget->mapTo(view.get(), local);
        QTest::mouseMove(window, at);
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
    }

    ClipRowView* firstRow() {
        const auto rows = view->list()->visibleRows();
        return rows.empty() ? nullptr : rows.front();
    }

    const RunningApplication editor = FakeFrontmostApplication::makeApplication("org.gnome.TextEditor", "Text Editor", 42, 7);
};

TEST_F(ClipRowViewTest, HoverActionsRunAloneAndNeverPaste) {
    storeText("hello there");
    open();
    ClipRowView* row = firstRow();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->clip().preview, "hello there");

    // Pointer over the row: the actions replace the markers.
    QTest::mouseMove(view->windowHandle(), row->mapTo(view.get(), QPoint(60, row->height() / 2)));
    ASSERT_TRUE(waitFor([&] { return row->isHovering() && row->actionsShown() == 1.0; }));
    for (SymbolButton* button : row->hoverButtons()) EXPECT_TRUE(button->isVisible());

    // Copy: written to the clipboard, no paste.
    SymbolButton* copy = row->hoverButtons()[0];
    EXPECT_EQ(copy->symbol(), "doc.on.clipboard");
    clickAt(copy, copy->rect().center());
    ASSERT_TRUE(waitFor([&] { return !toasts.shown.empty(); }));
    EXPECT_EQ(toasts.shown.back().message, "Copied");
    settleFor(std::chrono::milliseconds(300));
    EXPECT_EQ(keyboard.pasteAttempts(), 0);
    EXPECT_TRUE(frontmost.activations().empty()) << "a hover action never brings the target forward to paste";

    // Favourite: the star fills in the pinned colour, the tooltip stays.
    SymbolButton* star = row->hoverButtons()[1];
    clickAt(star, star->rect().center());
    ASSERT_TRUE(waitFor([&] { return firstRow() && firstRow()->clip().pinned; }));
    row = firstRow();
    EXPECT_EQ(row->hoverButtons()[1]->symbol(), "star.fill");
    EXPECT_EQ(row->hoverButtons()[1]->tint(), Theme::pinned());
    EXPECT_EQ(row->hoverButtons()[1]->toolTip(), "Favorite");
    EXPECT_EQ(keyboard.pasteAttempts(), 0);
    EXPECT_TRUE(frontmost.activations().empty());
    EXPECT_EQ(calls.willPaste, 0);

    // A click on the row outside the actions pastes into the remembered application, after
    // the popover was told to let go of the keyboard.
    clickAt(row, QPoint(60, row->height() / 2));
    EXPECT_EQ(calls.willPaste, 1);
    ASSERT_TRUE(driveUntil([&] { return keyboard.pastesPosted() == 1; }));
    EXPECT_EQ(frontmost.activations().back(), editor);

    // Delete: the row goes once the controller has refreshed.
    row = firstRow();
    SymbolButton* trash = row->hoverButtons()[2];
    clickAt(trash, trash->rect().center());
    ASSERT_TRUE(waitFor([&] { return view->displayed().empty(); }));
    EXPECT_EQ(keyboard.pastesPosted(), 1);
}

// Rows are reused by position: after a delete (or a favourite that re-sorts), the next clip
// takes the row under the pointer. A double or triple click deletes one clip, and a click
// that follows at once neither deletes nor pastes the clip that moved there.
TEST_F(ClipRowViewTest, ADoubleClickDeletesOneClipAndPastesNothing) {
    QStyleHints& hints = *QGuiApplication::styleHints();
    hints.setMouseDoubleClickInterval(60000);  // however slow the machine
    storeText("older");
    storeText("newest");
    open();
    ClipRowView* row = firstRow();
    ASSERT_NE(row, nullptr);
    QTest::mouseMove(view->windowHandle(), row->mapTo(view.get(), QPoint(60, row->height() / 2)));
    ASSERT_TRUE(waitFor([&] { return row->isHovering() && row->actionsShown() == 1.0; }));
    SymbolButton* trash = row->hoverButtons()[2];
    const QPoint at = trash->mapTo(view.get(), trash->rect().center());
    for (int click = 0; click < 3; ++click) {  // where the trash was, whatever lies there now
        QTest::mouseMove(view->windowHandle(), at);
        QTest::mouseClick(view->windowHandle(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(waitFor([&] { return view->displayed().size() == 1; }));
        QTest::qWait(20);
    }
    EXPECT_EQ(view->displayed().front().preview, "older");
    const auto writes = pasteboard.writes().size();
    clickAt(firstRow(), QPoint(60, firstRow()->height() / 2));
    QTest::qWait(50);
    EXPECT_EQ(keyboard.pastesPosted(), 0);
    EXPECT_EQ(pasteboard.writes().size(), writes);
    hints.setMouseDoubleClickInterval(0);
    clickAt(firstRow(), QPoint(60, firstRow()->height() / 2));
    ASSERT_TRUE(driveUntil([&] { return keyboard.pastesPosted() == 1; }));
}

TEST_F(ClipRowViewTest, MarkersShowWhileThePointerIsElsewhere) {
    const Clip clip = storeText("plain");
    open();
    ClipRowView* row = firstRow();
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->isHovering());
    for (SymbolButton* button : row->hoverButtons()) EXPECT_FALSE(button->isVisible());
    Clip unnamed = clip;
    unnamed.sourceAppName.reset();
    row->setClip(unnamed);
    EXPECT_EQ(row->sourceLineText(), "now") << "no source application: the age alone, no dot";

    Clip named = clip;
    named.sourceAppName = "Firefox";
    row->setClip(named);
    EXPECT_EQ(row->sourceLineText(), QStringLiteral("Firefox \u00B7 now"));
}

TEST_F(ClipRowViewTest, ContextMenuOffersTransformsForTextAndRunsThem) {
    storeText("make me loud");
    open();
    ClipRowView* row = firstRow();
    ASSERT_NE(row, nullptr);
    auto menu = row->makeContextMenu();
    QStringList texts;
    QMenu* transforms = nullptr;
    for (QAction* action : menu->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("—") : test::shownText(action->text()));
        if (action->menu()) transforms = action->menu();
    }
    EXPECT_EQ(texts, (QStringList{"Paste", "Copy", "Favorite", "Transform & Paste", "—", "Delete"}));
    ASSERT_NE(transforms, nullptr);
    ASSERT_EQ(transforms->actions().size(), 12);
    EXPECT_EQ(transforms->actions()[0]->text(), "UPPERCASE");
    EXPECT_EQ(transforms->actions()[11]->text(), "Strip Tracking Params");

    transforms->actions()[0]->trigger();
    ASSERT_TRUE(driveUntil([&] { return keyboard.pastesPosted() == 1; }));
    const auto written = test::withoutMarker(pasteboard.content());
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written[0], itemOf(PasteAction::plainTextType, "MAKE ME LOUD"));
}

// Each item of a row's menu acts on the clip the menu was opened on, even when a reload
// (here a new capture) has meanwhile handed that row widget another clip.
TEST_F(ClipRowViewTest, AMenuActsOnItsOwnClipAfterAReloadHandsItsRowAnother) {
    const struct {
        const char* item;
        std::function<bool(const Clip&, int pastesBefore)> acted;
    } cases[] = {
        {"Delete",
         [this](const Clip& clip, int) {
             return waitFor([&] {
                 const auto& recent = controller->recentClips();
                 return std::none_of(recent.begin(), recent.end(), [&](const Clip& c) { return c.id == clip.id; });
             });
         }},
        {"Copy",
         [this](const Clip& clip, int) {
             return waitFor([&] {
                 const auto written = test::withoutMarker(pasteboard.content());
                 return !written.empty() && written[0] == itemOf(PasteAction::plainTextType, clip.preview);
             });
         }},
        {"Paste",
         [this](const Clip& clip, int pastesBefore) {
             if (!driveUntil([&] { return keyboard.pastesPosted() == pastesBefore + 1; })) return false;
             const auto written = test::withoutMarker(pasteboard.content());
             return !written.empty() && written[0] == itemOf(PasteAction::plainTextType, clip.preview);
         }},
        {"UPPERCASE",
         [this](const Clip& clip, int pastesBefore) {
             if (!driveUntil([&] { return keyboard.pastesPosted() == pastesBefore + 1; })) return false;
             const auto written = test::withoutMarker(pasteboard.content());
             const std::string loud = QString::fromStdString(clip.preview).toUpper().toStdString();
             return !written.empty() && written[0] == itemOf(PasteAction::plainTextType, loud);
         }},
    };
    // Without motion the row that leaves the view is handed the newcomer at once.
    preferences.setReduceMotion(true);
    int stored = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // More clips than the list shows: the last row in view is pushed out by a newcomer.
        while (stored < 12) storeText("clip number " + std::to_string(stored++));
        open();
        const auto rows = view->list()->visibleRows();
        ASSERT_GE(rows.size(), 2u);
        ClipRowView* row = rows.back();
        const Clip clip = row->clip();
        auto menu = row->makeContextMenu();
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (test::shownText(action->text()) == QLatin1String(c.item)) chosen = action;
            if (QMenu* sub = action->menu()) {
                for (QAction* inner : sub->actions()) {
                    if (inner->text() == QLatin1String(c.item)) chosen = inner;
                }
            }
        }
        ASSERT_NE(chosen, nullptr);

        storeText("clip number " + std::to_string(stored++));
        ASSERT_TRUE(waitFor([&] { return row->clip().id != clip.id; })) << "the reload gave the row another clip";
        const int pastesBefore = keyboard.pastesPosted();
        chosen->trigger();
        EXPECT_TRUE(c.acted(clip, pastesBefore));
        menu.reset();  // a child of its row
        view.reset();
    }
}

TEST_F(ClipRowViewTest, ContextMenuOfAnEmailClipHasNoTransforms) {
    storeText("someone@example.org");
    open();
    ClipRowView* row = firstRow();
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->clip().kind, ClipKind::email);
    auto menu = row->makeContextMenu();
    QStringList texts;
    for (QAction* action : menu->actions()) texts << (action->isSeparator() ? QStringLiteral("—") : action->text());
    EXPECT_EQ(texts, (QStringList{"Paste", "Copy", "Favorite", "—", "Delete"}));
    // "Copy" from the menu copies; it never pastes.
    menu->actions()[1]->trigger();
    ASSERT_TRUE(waitFor([&] { return !toasts.shown.empty(); }));
    EXPECT_EQ(toasts.shown.back().message, "Copied");
    EXPECT_EQ(keyboard.pasteAttempts(), 0);
}

TEST_F(ClipRowViewTest, ReduceMotionSwapsMarkersAndActionsAtOnce) {
    preferences.setReduceMotion(true);
    storeText("still");
    open();
    ClipRowView* row = firstRow();
    ASSERT_NE(row, nullptr);
    row->setHovering(true);
    EXPECT_EQ(row->actionsShown(), 1.0);
    row->setHovering(false);
    EXPECT_EQ(row->actionsShown(), 0.0);
    for (SymbolButton* button : row->hoverButtons()) EXPECT_FALSE(button->isVisible());
}

}  // namespace
}  // namespace tovra
