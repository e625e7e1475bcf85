/*
 * Drives the Quick Look preview with fake services and checks whether its panel is open, what its
 * view shows and what lands on the fake pasteboard. A typical test opens a clip with show(),
 * presses a key or a button, then compares the pasteboard's write count with one taken earlier.
 * Results that arrive later are awaited with waitFor(), while effects that must stay away get a
 * fixed qWait() before the check. Locking, deleting, outside clicks and the forwarder reach the
 * same panel by other routes, and one test builds a view without a panel.
 */
#include <QKeyEvent>

#include "tests/ui_clip/ClipViewsFixture.h"
#include "ui/clip/ClipTextView.h"
#include "ui/clip/PreparedText.h"
#include "ui/clip/QuickLookView.h"

namespace tovra::test {
namespace {

using QuickLookTest = ClipViewsFixture;
using Content = QuickLookView::Content;

// Returns the first plain-text entry, walking the items in order, or an empty string when there is
// none, so comparing with non-empty text also fails when nothing was written.
std::string clipboardText(const FakePasteboard& pasteboard) {
    for (const auto& item : pasteboard.content()) {
        for (const auto& entry : item) {
            if (entry.uti == "public.utf8-plain-text") return std::string(entry.data.begin(), entry.data.end());
        }
    }
    return {};
}

// sendEvent() delivers the key before it returns and needs no focused window, so a check right
// after press() sees what the handler did at once, but nothing it left to the event loop.
void press(QWidget& widget, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

TEST_F(QuickLookTest, ColourRowsCopyTheirExactText) {
    quickLook.show(clipOf(ClipKind::color));
    QuickLookView* view = quickLook.view();
    // The loop below indexes rows 0 to 3, so the test has to stop here if four rows do not appear.
    ASSERT_TRUE(waitFor([&] { return view->colorRows().size() == 4; }));
    const QStringList labels{"HEX", "RGB", "HSL", "SwiftUI"};
    for (int i = 0; i < 4; ++i) {
        QPushButton* row = view->colorRows()[i];
        EXPECT_EQ(row->toolTip(), QStringLiteral("Copy ") + labels[i]);
        row->click();
        // Read straight after the click, so the row has to write the pasteboard within its click
        // handler.
        EXPECT_EQ(clipboardText(h.pasteboard), row->property("colorValue").toString().toStdString());
    }
    EXPECT_EQ(view->colorRows()[0]->property("colorValue").toString(), QStringLiteral("#999999"));
    EXPECT_TRUE(quickLook.isOpen()) << "copying a row keeps the preview open";
}

TEST_F(QuickLookTest, ReturnHidesBeforeOnePaste) {
    quickLook.show(clipOf(ClipKind::text));
    const auto writes = h.pasteboard.writes().size();
    press(*quickLook.view(), Qt::Key_Return);
    EXPECT_FALSE(quickLook.isOpen());
    // The event loop has not run since the key press, so an unchanged count means the paste was
    // left for a later turn, after the panel was hidden.
    EXPECT_EQ(h.pasteboard.writes().size(), writes) << "the panel is gone before the paste writes";
    ASSERT_TRUE(waitFor([&] { return h.pasteboard.writes().size() == writes + 1; }));
    // The wait above ends at the first new write; this pause gives a second, unwanted one time to
    // appear.
    QTest::qWait(200);
    EXPECT_EQ(h.pasteboard.writes().size(), writes + 1);
    EXPECT_EQ(clipboardText(h.pasteboard), "Plain words to read");
}

TEST_F(QuickLookTest, EscapeAndCloseOnlyClose) {
    // Taken before the first show(), so opening a preview may not write either.
    const auto writes = h.pasteboard.writes().size();
    quickLook.show(clipOf(ClipKind::text));
    press(*quickLook.view(), Qt::Key_Escape);
    EXPECT_FALSE(quickLook.isOpen());
    quickLook.show(clipOf(ClipKind::text));
    quickLook.view()->closeButton()->click();
    EXPECT_FALSE(quickLook.isOpen());
    QTest::qWait(200);
    EXPECT_EQ(h.pasteboard.writes().size(), writes);
}

TEST_F(QuickLookTest, CopyCopiesAndHides) {
    quickLook.show(clipOf(ClipKind::text));
    const auto writes = h.pasteboard.writes().size();
    quickLook.view()->copyButton()->click();
    EXPECT_FALSE(quickLook.isOpen());
    ASSERT_TRUE(waitFor([&] { return h.pasteboard.writes().size() == writes + 1; }));
    // The copy button fills the pasteboard but posts no paste keystroke.
    EXPECT_EQ(h.keyboard.pastesPosted(), 0);
}

TEST_F(QuickLookTest, SecretClipNeverShowsItsContent) {
    const Clip secret = clipOf(ClipKind::text, true);
    quickLook.show(secret);
    // Leaves time for a load to finish, so that the checks below would catch content arriving
    // late.
    QTest::qWait(300);
    EXPECT_EQ(quickLook.view()->content(), Content::secret);
    EXPECT_TRUE(quickLook.view()->displayedText().isEmpty());
    // displayedText() is one accessor; searching the texts gathered from the view also catches a
    // leak into another widget.
    for (const QString& text : shownTexts(*quickLook.view())) {
        EXPECT_FALSE(text.contains(QLatin1String(secretText))) << text.toStdString();
    }
    const auto writes = h.pasteboard.writes().size();
    press(*quickLook.view(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return h.pasteboard.writes().size() == writes + 1; }));
    EXPECT_NE(clipboardText(h.pasteboard).find(secretText), std::string::npos) << "the paste is the original";
}

TEST_F(QuickLookTest, OneAtATimeAndClicksInOtherApplicationsClose) {
    quickLook.show(clipOf(ClipKind::text));
    // Kept for comparing addresses; the second show() may destroy this panel, so it must not be
    // dereferenced afterwards.
    FloatingPanel* first = quickLook.panel();
    quickLook.show(clipOf(ClipKind::image));
    EXPECT_NE(quickLook.panel(), first);
    EXPECT_TRUE(quickLook.watchesClicks());
    const QRect inside = quickLook.panel()->frameGeometry();
    // The press carries the ids of the windows under it, because position alone cannot tell the
    // preview from a window lying over it.
    const auto preview = static_cast<std::uint64_t>(quickLook.panel()->winId());
    clicks.press(1, inside.center().x(), inside.center().y(), {preview});
    QTest::qWait(50);
    EXPECT_TRUE(quickLook.isOpen()) << "a click on the preview itself";
    // Same point as before with a different window id: the press counts as outside although it
    // lies within the preview's frame.
    clicks.press(1, inside.center().x(), inside.center().y(), {preview + 1000});
    EXPECT_TRUE(waitFor([&] { return !quickLook.isOpen(); })) << "another program's window over the preview's spot";
    quickLook.show(clipOf(ClipKind::image));
    // Beyond the lower right corner and without window ids, so the button number alone decides: 2
    // is ignored, 3 closes.
    clicks.press(2, inside.right() + 200, inside.bottom() + 200);
    QTest::qWait(50);
    EXPECT_TRUE(quickLook.isOpen()) << "the middle button does not count";
    clicks.press(3, inside.right() + 200, inside.bottom() + 200);
    EXPECT_TRUE(quickLook.isOpen()) << "closes on the next turn of the event loop";
    ASSERT_TRUE(waitFor([&] { return !quickLook.isOpen(); }));
    EXPECT_FALSE(quickLook.watchesClicks());
    // Hiding a closed preview, even repeatedly, has to do nothing.
    quickLook.hide();
    quickLook.hide();
}

TEST_F(QuickLookTest, LockCloses) {
    quickLook.show(clipOf(ClipKind::image));
    controller->lock();
    // No wait comes before this check, so the panel has to close within lock() itself.
    EXPECT_FALSE(quickLook.isOpen());
}

// A clip deleted elsewhere (another surface, the retention sweep) does not stay on screen;
// another clip's deletion leaves the preview open.
TEST_F(QuickLookTest, ItClosesWhenItsClipIsDeleted) {
    const Clip shown = clipOf(ClipKind::text);
    const Clip other = clipOf(ClipKind::color);
    quickLook.show(shown);
    controller->deleteClip(other);
    // Waits until the other clip has left the list; an earlier check of isOpen() would pass before
    // the deletion had any effect.
    ASSERT_TRUE(waitFor([&] {
        const auto& clips = controller->recentClips();
        return std::none_of(clips.begin(), clips.end(), [&](const Clip& c) { return c.id == other.id; });
    }));
    // Lets reactions queued behind the list change run as well.
    QTest::qWait(20);
    EXPECT_TRUE(quickLook.isOpen());
    controller->deleteClip(shown);
    EXPECT_TRUE(waitFor([&] { return !quickLook.isOpen(); }));
}

TEST_F(QuickLookTest, TheControllerReachesThePanelThroughItsForwarder) {
    // Before the panel exists (no target) the controller's show and hide are harmless no-ops.
    forwarder.setTarget(nullptr);
    // Opened directly, so the panel is up although the forwarder has no target; the forwarder's
    // hide() then has nothing to reach.
    quickLook.show(clipOf(ClipKind::text));
    forwarder.hide();
    EXPECT_TRUE(quickLook.isOpen()) << "without a target nothing is forwarded";

    forwarder.setTarget(&quickLook);
    forwarder.hide();
    EXPECT_FALSE(quickLook.isOpen());
    EXPECT_FALSE(quickLook.watchesClicks());
    // The shell opens previews through the same forwarder.
    forwarder.show(clipOf(ClipKind::text));
    EXPECT_TRUE(quickLook.isOpen());
    forwarder.hide();
    forwarder.setTarget(nullptr);
    forwarder.show(clipOf(ClipKind::text));
    EXPECT_FALSE(quickLook.isOpen()) << "without a target there is no panel to open";
    forwarder.setTarget(&quickLook);

    // The lock closes the panel itself, before it publishes the locked state (the view's own
    // reaction to the lock would come only with that signal).
    std::optional<bool> openWhenLockedShows;
    // Samples the panel during the signal, since after lock() returns both orders would look
    // alike. The optional stays empty if no locked signal came, which the ASSERT below tells apart
    // from a panel that was closed.
    QObject::connect(controller.get(), &ClipboardController::isUnlockedChanged, controller.get(), [&] {
        if (!controller->isUnlocked()) openWhenLockedShows = quickLook.isOpen();
    });
    quickLook.show(clipOf(ClipKind::image));
    controller->lock();
    ASSERT_TRUE(openWhenLockedShows.has_value());
    EXPECT_FALSE(*openWhenLockedShows);
    EXPECT_FALSE(quickLook.isOpen());
}

// Widgets whose accessible name reads "Loading…" (the spinner), and labels showing it as text.
std::pair<int, int> loadingIndicators(const QWidget& root) {
    int spinners = 0;
    for (const QWidget* child : root.findChildren<QWidget*>()) {
        // Labels are left out because the second number counts the texts: one spinner without a
        // written notice gives {1, 0}.
        if (child->accessibleName() == QStringLiteral("Loading\u2026") && !qobject_cast<const QLabel*>(child)) ++spinners;
    }
    return {spinners, static_cast<int>(shownTexts(root).count(QStringLiteral("Loading\u2026")))};
}

TEST_F(QuickLookTest, PictureKindsLoadAndAMissingFileIsUnavailable) {
    quickLook.show(clipOf(ClipKind::image));
    ASSERT_EQ(quickLook.view()->content(), Content::loading);
    EXPECT_EQ(loadingIndicators(*quickLook.view()), std::make_pair(1, 0)) << "a spinner, not a text";
    ASSERT_TRUE(waitFor([&] { return quickLook.view()->content() == Content::picture; }));
    // deleteLater() merely posts an event, so the replaced spinner could still be found as a child
    // until that event is delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(loadingIndicators(*quickLook.view()).first, 0);
    // Removed before the preview opens, so that its load finds the file gone.
    std::filesystem::remove(h.dir / "notes.txt");
    quickLook.show(clipOf(ClipKind::file));
    ASSERT_TRUE(waitFor([&] { return quickLook.view()->content() == Content::unavailable; }));
    EXPECT_TRUE(shownTexts(*quickLook.view()).contains(QStringLiteral("Preview unavailable")));
}

TEST_F(QuickLookTest, AHugeTextShowsItsPreviewAtOnceAndIsLaidOutOnlyAsFarAsItShows) {
    copyText(fourMebibytesOfText());
    const Clip big = controller->recentClips().front();
    quickLook.show(big);
    QuickLookView& view = *quickLook.view();
    EXPECT_TRUE(shownTexts(view).contains(QString::fromStdString(big.preview))) << "the preview shows at once";
    ASSERT_TRUE(waitFor([&] { return view.displayedText().size() > 1000; }));
    // Paints at once, so the paragraphs laid out for the visible part can be counted below.
    quickLook.panel()->repaint();
    EXPECT_LE(longestShownText(view), PreparedText::Limits{}.maxCharacters);
    EXPECT_GT(laidOutParagraphs(view), 0);
    EXPECT_LT(laidOutParagraphs(view), 40) << "more than the panel shows";
    EXPECT_TRUE(view.displayedText().startsWith(QStringLiteral("Line 0 of a very long document")));
    ASSERT_NE(view.textView(), nullptr);
    EXPECT_FALSE(view.textView()->cutNote().isEmpty());

    // The keys still reach the panel from inside the text.
    view.textView()->area().setFocus();
    press(view.textView()->area(), Qt::Key_Escape);
    EXPECT_FALSE(quickLook.isOpen());
}

TEST_F(QuickLookTest, ItLoadsOnlyOnceShown) {
    bool closed = false;
    QuickLookView view(context, clipOf(ClipKind::image), [&] { closed = true; }, [] {});
    // Long enough for a load to finish if the constructor had started one.
    QTest::qWait(300);
    EXPECT_EQ(view.content(), Content::loading) << "nothing is read for a preview nobody sees";
    view.show();
    ASSERT_TRUE(waitFor([&] { return view.content() == Content::picture; }));
    EXPECT_FALSE(closed);
}

}  // namespace
}  // namespace tovra::test
