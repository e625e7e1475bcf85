// The launcher's key table, quick pick, pin, delete, Quick Look, the palette and snippet mode,
// against the real controller.
#include <gtest/gtest.h>

#include "tests/ui_launcher/LauncherFixture.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;
using test::waitFor;

class QuickPasteKeysTest : public test::LauncherTest {
protected:
    // Three clips: "gamma" newest (row 0), "beta", "alpha" (row 2).
    void openWithThree() {
        clips = storeTexts({"alpha", "beta", "gamma"});
        open(3);
        ASSERT_EQ(resultPreviews(), (std::vector<std::string>{"gamma", "beta", "alpha"}));
    }
    // Waits for the paste of `text` to reach the clipboard and the keystroke to be posted.
    bool pasted(const std::string& text) {
        return driveUntil([&] { return keyboard.pastesPosted() > 0; }) && test::lastWrittenText(pasteboard) == text;
    }
    std::vector<Clip> clips;
};

TEST_F(QuickPasteKeysTest, ArrowsMoveTheSelectionWithWrapAroundAndAreConsumedOnAnEmptyList) {
    openWithThree();
    struct Step {
        int key;
        int expected;
    };
    for (const Step& step : {Step{Qt::Key_Down, 1}, Step{Qt::Key_Down, 2}, Step{Qt::Key_Down, 0}, Step{Qt::Key_Up, 2},
                             Step{Qt::Key_Up, 1}}) {
        EXPECT_TRUE(press(step.key));
        EXPECT_EQ(state().selection(), step.expected);
    }
    type("nothing-matches-this");
    ASSERT_TRUE(waitForRows(0));
    EXPECT_TRUE(press(Qt::Key_Down)) << "consumed even with nothing to move";
    EXPECT_TRUE(launcher->isVisible());
}

TEST_F(QuickPasteKeysTest, ReturnAndKeypadEnterCloseTheLauncherThenPasteTheHighlightedClip) {
    struct Row {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Row& row : {Row{"Return", Qt::Key_Return, Qt::NoModifier}, Row{"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier}}) {
        SCOPED_TRACE(row.name);
        if (clips.empty()) openWithThree();
        else open(3);
        const int postedBefore = keyboard.pastesPosted();
        bool visibleAtPost = true;
        keyboard.setOnPost([&] { visibleAtPost = launcher->isVisible(); });
        press(Qt::Key_Down);
        EXPECT_TRUE(press(row.key, row.modifiers));
        EXPECT_FALSE(launcher->isVisible()) << "closed before the paste starts";
        ASSERT_TRUE(driveUntil([&] { return keyboard.pastesPosted() > postedBefore; }));
        EXPECT_EQ(test::lastWrittenText(pasteboard), "beta");
        EXPECT_FALSE(visibleAtPost);
        EXPECT_EQ(frontmost.activations().back(), editor);
    }
}

TEST_F(QuickPasteKeysTest, ReturnOnAnEmptyListKeepsTheLauncherOpen) {
    open(0);
    EXPECT_TRUE(press(Qt::Key_Return));
    EXPECT_TRUE(launcher->isVisible());
    settleFor(300ms);
    EXPECT_EQ(keyboard.pasteAttempts(), 0);
}

TEST_F(QuickPasteKeysTest, LeftAndRightSwitchCategoryOnlyWithAnEmptyQueryAndNoModifier) {
    openWithThree();
    press(Qt::Key_Down);
    EXPECT_TRUE(press(Qt::Key_Right));
    EXPECT_EQ(state().category(), SmartCategory::text);
    EXPECT_EQ(state().selection(), 0);
    EXPECT_TRUE(view().categoryBar().chips()[1]->chip().selected);
    EXPECT_TRUE(press(Qt::Key_Left));
    EXPECT_TRUE(press(Qt::Key_Left));
    EXPECT_EQ(state().category(), SmartCategory::files);
    ASSERT_TRUE(waitForRows(0));
    EXPECT_EQ(view().emptyState().state().message.toStdString(), "Start typing to search \u2014 or \u201C;\u201D for snippets");

    EXPECT_FALSE(press(Qt::Key_Left, Qt::ControlModifier)) << "word moves belong to the field";
    type("ab");
    EXPECT_FALSE(press(Qt::Key_Left));
    EXPECT_FALSE(press(Qt::Key_Right));
    EXPECT_EQ(state().category(), SmartCategory::files);
}

TEST_F(QuickPasteKeysTest, BackspaceDeletesTheSelectedClipOnlyWithAnEmptyQueryAndNeverWhenHeld) {
    openWithThree();
    press(Qt::Key_Down);
    // Held: the first press deletes, its repeats do nothing.
    EXPECT_TRUE(press(Qt::Key_Backspace));
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(press(Qt::Key_Backspace, Qt::NoModifier, true));
    ASSERT_TRUE(waitForRows(2));
    settleFor(200ms);
    EXPECT_EQ(resultPreviews(), (std::vector<std::string>{"gamma", "alpha"}));
    EXPECT_EQ(controller->recentClips().size(), 2u);

    // Held Ctrl+Delete repeats never delete either.
    EXPECT_TRUE(press(Qt::Key_Delete, Qt::ControlModifier, true));
    settleFor(200ms);
    EXPECT_EQ(controller->recentClips().size(), 2u);

    // With text in the field Backspace edits the text.
    type("ga");
    EXPECT_FALSE(press(Qt::Key_Backspace));
    EXPECT_EQ(controller->recentClips().size(), 2u);
}

TEST_F(QuickPasteKeysTest, CtrlDeleteDeletesTheClipWhileCtrlBackspaceDeletesTheQuerysLastWord) {
    openWithThree();
    type("apple gam");
    ASSERT_TRUE(waitForRows(0));
    // The desktop's meaning: the previous word goes, and no clip.
    QTest::keyClick(&view().searchField(), Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(view().searchField().text(), "apple ");
    EXPECT_EQ(state().query(), "apple ");
    QTest::keyClick(&view().searchField(), Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(state().query(), "");
    ASSERT_TRUE(waitForRows(3));
    QTest::keyClick(&view().searchField(), Qt::Key_Backspace, Qt::ControlModifier);
    settleFor(200ms);
    EXPECT_EQ(controller->recentClips().size(), 3u) << "Ctrl+Backspace deleted a clip";

    // Ctrl+Delete deletes the highlighted clip, even with text in the field.
    type("be");
    ASSERT_TRUE(waitForRows(1));
    EXPECT_TRUE(press(Qt::Key_Delete, Qt::ControlModifier));
    ASSERT_TRUE(waitFor([&] { return controller->recentClips().size() == 2u; }));
    EXPECT_EQ(test::previews(controller->recentClips()), (std::vector<std::string>{"gamma", "alpha"}));
    EXPECT_EQ(state().query(), "be");
}

TEST_F(QuickPasteKeysTest, DeletingTheLastRowSelectsTheNewLastRow) {
    openWithThree();
    press(Qt::Key_Up);
    ASSERT_EQ(state().selection(), 2);
    press(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_TRUE(waitForRows(2));
    EXPECT_EQ(state().selection(), 1);
    EXPECT_EQ(state().selectedClip()->preview, "beta");
}

TEST_F(QuickPasteKeysTest, CtrlShortcutsQuickLookPinAndQuickPick) {
    openWithThree();
    press(Qt::Key_Down);
    EXPECT_TRUE(press(Qt::Key_Y, Qt::ControlModifier));
    EXPECT_EQ(quickLook.shown, (std::vector<std::int64_t>{clips[1].id}));

    EXPECT_TRUE(press(Qt::Key_P, Qt::ControlModifier));
    ASSERT_TRUE(waitFor([&] { return !state().results().empty() && state().results()[0].pinned; }));
    EXPECT_EQ(resultPreviews().front(), "beta") << "pinned first";
    EXPECT_EQ(state().selectedClip()->id, clips[1].id) << "the pinned clip stays highlighted";

    EXPECT_TRUE(press(Qt::Key_5, Qt::ControlModifier)) << "only three rows";
    EXPECT_TRUE(launcher->isVisible());
    // Another modifier with Ctrl makes it some other shortcut, not a row of the list.
    for (const Qt::KeyboardModifiers extra : {Qt::MetaModifier, Qt::AltModifier, Qt::ShiftModifier}) {
        EXPECT_FALSE(press(Qt::Key_2, Qt::ControlModifier | extra));
        EXPECT_FALSE(press(Qt::Key_Y, Qt::ControlModifier | extra));
    }
    EXPECT_EQ(quickLook.shown.size(), 1u);
    EXPECT_TRUE(launcher->isVisible());
    EXPECT_TRUE(press(Qt::Key_3, Qt::ControlModifier | Qt::KeypadModifier));
    EXPECT_FALSE(launcher->isVisible());
    EXPECT_TRUE(pasted("alpha"));
}

TEST_F(QuickPasteKeysTest, EscapeClosesThePaletteFirstThenTheLauncher) {
    openWithThree();
    EXPECT_TRUE(press(Qt::Key_K, Qt::ControlModifier));
    ASSERT_TRUE(state().showPalette());
    EXPECT_TRUE(view().palette().isVisibleTo(&view()));
    EXPECT_FALSE(state().searchFocused());
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_FALSE(state().showPalette());
    EXPECT_TRUE(state().searchFocused());
    EXPECT_TRUE(launcher->isVisible());
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_FALSE(launcher->isVisible());
}

TEST_F(QuickPasteKeysTest, WhileThePaletteIsOpenOnlyItsKeysAndCtrlPActOnTheLauncher) {
    openWithThree();
    press(Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(state().showPalette());
    EXPECT_TRUE(press(Qt::Key_Down));
    EXPECT_EQ(state().paletteIndex(), 1);
    EXPECT_EQ(state().selection(), 0) << "the list stays put";
    EXPECT_TRUE(press(Qt::Key_Up));
    EXPECT_TRUE(press(Qt::Key_Up));
    EXPECT_EQ(state().paletteIndex(), 17) << "up from Paste wraps to Delete";
    press(Qt::Key_Down);
    EXPECT_EQ(state().paletteIndex(), 0);

    EXPECT_FALSE(press(Qt::Key_Left));
    EXPECT_FALSE(press(Qt::Key_Right));
    EXPECT_FALSE(press(Qt::Key_Backspace));
    EXPECT_EQ(state().category(), std::nullopt);
    press(Qt::Key_Y, Qt::ControlModifier);
    press(Qt::Key_Delete, Qt::ControlModifier);
    press(Qt::Key_1, Qt::ControlModifier);
    press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(quickLook.shown.empty());
    EXPECT_TRUE(launcher->isVisible());
    EXPECT_EQ(state().paletteIndex(), 0);
    press(Qt::Key_A, Qt::NoModifier, false, "a");
    EXPECT_EQ(state().query(), "") << "typing never reaches the search while the palette is open";
    settleFor(100ms);
    EXPECT_EQ(controller->recentClips().size(), 3u);

    press(Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return controller->recentClips().front().pinned; }));
}

TEST_F(QuickPasteKeysTest, EachPaletteRowClosesAsItShould) {
    enum class After { launcherClosed, paletteClosed };
    struct Row {
        int index;
        const char* title;
        After after;
        std::function<bool()> effect;
    };
    openWithThree();
    int postedBefore = 0;
    const std::vector<Row> rows{
        {2, "Copy", After::paletteClosed, [&] { return test::lastWrittenText(pasteboard) == "gamma"; }},
        {3, "Quick Look", After::paletteClosed, [&] { return quickLook.shown.size() == 1; }},
        {4, "Favorite", After::paletteClosed, [&] { return controller->recentClips().front().pinned; }},
        {17, "Delete", After::paletteClosed, [&] { return controller->recentClips().size() == 2; }},
        {5, "Transform \u00B7 UPPERCASE", After::launcherClosed, [&] { return test::lastWrittenText(pasteboard) == "BETA"; }},
        {1, "Paste as Plain Text", After::launcherClosed, [&] { return test::lastWrittenText(pasteboard) == "beta"; }},
        {0, "Paste", After::launcherClosed, [&] { return keyboard.pastesPosted() > postedBefore; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        if (!launcher->isVisible()) open(controller->recentClips().size());
        // The list has caught up with the previous row's change.
        ASSERT_TRUE(waitFor([&] { return state().results() == controller->recentClips(); }));
        postedBefore = keyboard.pastesPosted();
        press(Qt::Key_K, Qt::ControlModifier);
        ASSERT_TRUE(state().showPalette());
        ASSERT_EQ(state().paletteActions().at(static_cast<std::size_t>(row.index)).title.toStdString(), row.title);
        state().movePalette(row.index);
        EXPECT_TRUE(press(Qt::Key_Return));
        if (row.after == After::launcherClosed) {
            EXPECT_FALSE(launcher->isVisible());
        } else {
            EXPECT_TRUE(launcher->isVisible());
            EXPECT_FALSE(state().showPalette());
            EXPECT_TRUE(state().searchFocused());
        }
        EXPECT_TRUE(driveUntil(row.effect)) << test::lastWrittenText(pasteboard) << " / " << controller->recentClips().size()
                                            << " / " << keyboard.pastesPosted();
    }
}

TEST_F(QuickPasteKeysTest, AClickOnAPaletteRowRunsThatRowNotTheHighlightedOne) {
    openWithThree();
    press(Qt::Key_K, Qt::ControlModifier);
    view().resize(view().size());
    ActionPaletteOverlay& palette = view().palette();
    const QRect copy = palette.rowRect(2);
    QTest::mouseClick(&palette, Qt::LeftButton, {}, copy.center());
    EXPECT_EQ(state().paletteIndex(), 0);
    EXPECT_FALSE(state().showPalette());
    EXPECT_TRUE(driveUntil([&] { return test::lastWrittenText(pasteboard) == "gamma"; }));
    // A click on the dim layer closes the palette.
    press(Qt::Key_K, Qt::ControlModifier);
    QTest::mouseClick(&palette, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_FALSE(state().showPalette());
    EXPECT_TRUE(launcher->isVisible());
}

TEST_F(QuickPasteKeysTest, ImagePaletteHasSixRows) {
    static const unsigned char png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H', 'D', 'R',
                                        0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0, 0x1F, 0x15, 0xC4, 0x89};
    storeItems({test::itemOf("public.png", std::string_view(reinterpret_cast<const char*>(png), sizeof png))});
    open(1);
    ASSERT_EQ(state().results()[0].kind, ClipKind::image);
    press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(state().paletteActions().size(), 6u);
}

TEST_F(QuickPasteKeysTest, SnippetModeListsMatchingSnippetsAndPastesTheChosenOne) {
    ASSERT_TRUE(test::settle(controller->createSnippet("addr", "Home address", "1 Main St")));
    ASSERT_TRUE(test::settle(controller->createSnippet("sig", "Signature", "Best, Ada")));
    openWithThree();
    ASSERT_TRUE(waitFor([&] { return state().snippets().size() == 2; }));
    type(";");
    EXPECT_TRUE(state().snippetMode());
    EXPECT_EQ(state().rowCount(), 2);
    EXPECT_EQ(view().hintsBar().hints().back().label, "Snippets");
    EXPECT_EQ(view().hintsBar().count(), "2");
    EXPECT_FALSE(state().selectedClip().has_value());
    press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_FALSE(state().showPalette()) << "no clip to act on";
    EXPECT_FALSE(press(Qt::Key_Left)) << "the text cursor moves";
    EXPECT_EQ(view().searchField().cursorPosition(), 0);
    view().searchField().end(false);
    type("SI");
    EXPECT_EQ(state().rowCount(), 1);
    type("zz");
    EXPECT_EQ(state().rowCount(), 0);
    EXPECT_EQ(view().emptyState().state().symbol, "text.badge.plus");
    EXPECT_EQ(view().hintsBar().count(), "");
    view().searchField().setText(";");
    press(Qt::Key_Down);
    EXPECT_TRUE(press(Qt::Key_2, Qt::ControlModifier));
    EXPECT_FALSE(launcher->isVisible());
    EXPECT_TRUE(pasted("Best, Ada"));
}

TEST_F(QuickPasteKeysTest, ASemicolonInsideTheQueryIsAnOrdinarySearch) {
    storeTexts({"a;b", "other"});
    open(2);
    type("a;b");
    EXPECT_FALSE(state().snippetMode());
    ASSERT_TRUE(waitForRows(1));
    EXPECT_EQ(resultPreviews(), (std::vector<std::string>{"a;b"}));
}

}  // namespace
}  // namespace tovra
