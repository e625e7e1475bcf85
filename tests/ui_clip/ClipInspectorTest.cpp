/*
 * Drives the clip inspector pane through clip changes, vault locks, website previews and resizes,
 * and checks what it holds and shows after each. Each test builds the inspector on the fixture's
 * shared context, hands it a clip with setClip and polls with waitFor, because text, pictures and
 * pages arrive later through the event loop. Checks placed straight after setClip or a lock, with
 * no wait between, require the old content to be gone before the call returns. Where widgets are
 * replaced, a test first delivers the pending deferred deletes, so that only live widgets are
 * judged.
 */
#include <QElapsedTimer>

#include "tests/ui_clip/ClipViewsFixture.h"
#include "ui/clip/ClipInspector.h"
#include "ui/clip/ClipTextView.h"

#include <QClipboard>
#include <QScrollArea>
#include <QScrollBar>

namespace tovra::test {
namespace {

using ClipInspectorTest = ClipViewsFixture;
using Card = ClipInspector::PreviewCard;

// Link previews are switched on first, so the setting cannot be the reason nothing is loaded: the
// clip's secret flag alone has to stop it.
TEST_F(ClipInspectorTest, SecretClipLoadsNothingAndShowsTheSensitiveCard) {
    h.settings.setRichLinkPreviewsEnabled(true);
    ClipInspector inspector(context);
    const Clip secret = clipOf(ClipKind::text, true);
    inspector.setClip(secret);
    // No signal tells that a load did not happen, so the test gives a wrongly started one time to
    // land before it looks.
    QTest::qWait(300);
    EXPECT_EQ(inspector.previewCard(), Card::secret);
    EXPECT_TRUE(inspector.text().isEmpty()) << "the full text was never asked for";
    const QStringList texts = shownTexts(inspector);
    EXPECT_TRUE(texts.contains(QStringLiteral("Sensitive content")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Hidden in previews. Copy restores the original content.")));
    for (const QString& text : texts) EXPECT_FALSE(text.contains(QLatin1String(secretText))) << text.toStdString();

    // Copy still puts the original on the clipboard.
    const auto writes = h.pasteboard.writes().size();
    // Copying is asynchronous, so the count of writes taken beforehand tells this write from
    // earlier ones. The content is read only after exactly one more has been made.
    inspector.copyButton()->click();
    ASSERT_TRUE(waitFor([&] { return h.pasteboard.writes().size() == writes + 1; }));
    bool original = false;
    for (const auto& item : h.pasteboard.content()) {
        for (const auto& entry : item) {
            // The clipboard may hold several items, each in several formats. The flag gathers over
            // them all, so one entry containing the secret's bytes is enough.
            original |= std::string(entry.data.begin(), entry.data.end()).find(secretText) != std::string::npos;
        }
    }
    EXPECT_TRUE(original);
}

TEST_F(ClipInspectorTest, ImageClipThenTextClipShowsTheText) {
    ClipInspector inspector(context);
    inspector.setClip(clipOf(ClipKind::image));
    // The picture has to be in place before the switch; otherwise the check for a missing image
    // further down would pass without anything having been cleared.
    ASSERT_TRUE(waitFor([&] { return inspector.previewCard() == Card::picture; }));
    const Clip text = clipOf(ClipKind::text);
    inspector.setClip(text);
    // Read before any event is processed, so setClip itself must drop the old picture rather than
    // leave that to the new clip's load.
    EXPECT_FALSE(inspector.image().has_value()) << "nothing of the last clip stays";
    ASSERT_TRUE(waitFor([&] { return inspector.text() == QStringLiteral("Plain words to read"); }));
    EXPECT_EQ(inspector.previewCard(), Card::text);
    EXPECT_TRUE(shownTexts(inspector).contains(QStringLiteral("Plain words to read")));
}

// The Source row names the application's ID, the text the Privacy tab's excluded apps take.
TEST_F(ClipInspectorTest, TheSourceRowShowsTheApplicationsID) {
    ClipInspector inspector(context);
    Clip clip = clipOf(ClipKind::text);
    clip.sourceBundleID = "org.gnome.TextEditor";
    clip.sourceAppName = "Text Editor";
    inspector.setClip(clip);
    const QWidget* name = widgetShowing(inspector, QStringLiteral("Text Editor"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->toolTip(), QStringLiteral("Text Editor\nApp ID: org.gnome.TextEditor"));
}

// A word wider than the pane (a run of base64 beside a masked key, a long address, a long
// application name) wraps inside it: the pane never grows past its column, and the
// information's values stay in sight.
TEST_F(ClipInspectorTest, AWordWiderThanThePaneWrapsInsideIt) {
    QString run;
    // 150 rounds of four characters make a 600-character run with no space to break at, far wider
    // than the 380-pixel pane.
    for (int i = 0; i < 150; ++i) run += QStringLiteral("QUJD");
    Clip secret = clipOf(ClipKind::text, true);
    secret.preview = (run + QStringLiteral(" AKI\u2022\u2022\u2022\u2022\u2022\u2022")).toStdString();
    Clip link = clipOf(ClipKind::link);
    link.preview = (QStringLiteral("https://example.com/") + run).toStdString();
    Clip named = clipOf(ClipKind::text);
    named.sourceAppName = run.toStdString();
    const std::vector<std::pair<const char*, Clip>> cases{{"secret", secret}, {"link", link}, {"app name", named}};
    for (const auto& [name, clip] : cases) {
        SCOPED_TRACE(name);
        ClipInspector inspector(context);
        inspector.resize(380, 640);
        inspector.setClip(clip);
        inspector.show();
        // Showing the pane posts layout requests. Delivering them here settles the geometry, so
        // the widths measured below are the final ones.
        QCoreApplication::sendPostedEvents();
        auto* scroll = inspector.findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        const QWidget* viewport = scroll->viewport();
        EXPECT_LE(scroll->widget()->width(), viewport->width());
        for (const QWidget* shown : scroll->widget()->findChildren<QWidget*>()) {
            // Only visible labels and text edits are measured, since those carry the words.
            // Containers and hidden widgets are passed over.
            if (!shown->isVisible() || (!qobject_cast<const QLabel*>(shown) && !qobject_cast<const QTextEdit*>(shown))) {
                continue;
            }
            // Maps the widget's right edge into the viewport's coordinates, so nesting does not
            // matter: a label 200 wide whose left edge lies at 12 gives 212, which must not exceed
            // the viewport's width.
            EXPECT_LE(shown->mapTo(viewport, QPoint(shown->width(), 0)).x(), viewport->width())
                << shown->metaObject()->className();
        }
    }
}

TEST_F(ClipInspectorTest, LockClearsWhatIsShown) {
    ClipInspector inspector(context);
    inspector.setClip(clipOf(ClipKind::image));
    ASSERT_TRUE(waitFor([&] { return inspector.image().has_value(); }));
    // The checks after the lock run without a wait, so the inspector has to drop the picture and
    // change its card during this call.
    controller->lock();
    EXPECT_FALSE(inspector.image().has_value());
    EXPECT_EQ(inspector.previewCard(), Card::unavailable);
}

// Nothing of the clip stays in the pane behind a lock (the library keeps it, hidden, while the
// vault is locked); after the unlock the library gives the same clip again and it loads anew.
TEST_F(ClipInspectorTest, ALockLeavesNothingOfTheClipAndItLoadsAgainAfterTheUnlock) {
    ClipInspector inspector(context);
    Clip text = clipOf(ClipKind::text);
    text.sourceAppName = "Text Editor";
    const QString words = QString::fromStdString(text.preview);
    inspector.setClip(text);
    ASSERT_TRUE(waitFor([&] { return inspector.text() == words; }));

    controller->lock();
    // Widgets let go with deleteLater live on until this event is delivered. Sending it now keeps
    // leftovers of the old card from being counted as shown.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(inspector.clip().has_value());
    EXPECT_TRUE(inspector.informationRows().empty());
    EXPECT_EQ(inspector.textView(), nullptr);
    for (const QString& shown : shownTexts(inspector)) {
        EXPECT_FALSE(shown.contains(words) || shown.contains(QStringLiteral("Text Editor"))) << shown.toStdString();
    }

    ControllerHarness::unlock(*controller);
    // The test plays the library's part here: it hands over the same clip, which must load in full
    // although its ID was the last one shown before the lock.
    inspector.setClip(text);
    // Waiting for the view as well as the string shows that the card was rebuilt, not just the
    // stored text filled in.
    EXPECT_TRUE(waitFor([&] { return inspector.text() == words && inspector.textView(); }));
    EXPECT_NE(widgetShowing(inspector, QStringLiteral("Text Editor")), nullptr);
}

TEST_F(ClipInspectorTest, ColourClipShowsSwatchHexAndRgb) {
    ClipInspector inspector(context);
    inspector.setClip(clipOf(ClipKind::color));
    ASSERT_TRUE(waitFor([&] { return inspector.previewCard() == Card::color; }));
    EXPECT_EQ(inspector.color()->hex, QStringLiteral("#999999"));
    EXPECT_TRUE(shownTexts(inspector).contains(inspector.color()->rgb));
}

TEST_F(ClipInspectorTest, PreviewStartedForOneClipNeverLandsInAnother) {
    QTcpSocket* held = nullptr;
    // The handler keeps the socket and sends nothing, which leaves the request open until the test
    // answers it by hand, after the clip has changed.
    server.respond([&](QTcpSocket& s, const QByteArray&) { held = &s; });
    ClipInspector inspector(context);
    const Clip first = linkClip("https://test.example/article");
    inspector.setClip(first);
    EXPECT_EQ(inspector.previewButton()->text(), QStringLiteral("Load website preview"));
    QTest::qWait(100);
    EXPECT_EQ(server.connections, 0) << "no request before the button";
    inspector.previewButton()->click();
    ASSERT_TRUE(waitFor([&] { return held != nullptr; }));
    EXPECT_TRUE(inspector.isLoadingPreview());
    EXPECT_EQ(inspector.previewButton()->text(), QStringLiteral("Loading preview\u2026"));
    EXPECT_FALSE(inspector.previewButton()->isEnabled());

    inspector.setClip(linkClip("https://test.example/second"));
    EXPECT_FALSE(inspector.isLoadingPreview());
    // The first clip's page arrives only now, with the second clip shown. Its title must not turn
    // up there, and the button must still offer a first load.
    LoopbackServer::answer(*held, 200, "<title>First page</title>");
    QTest::qWait(300);
    EXPECT_FALSE(inspector.website().has_value());
    EXPECT_EQ(inspector.previewButton()->text(), QStringLiteral("Load website preview"));
}

// The page's picture is decoded at the size the inspector draws it, however large the page
// makes it.
TEST_F(ClipInspectorTest, ButtonLoadsThePreviewAndAddsATitleRow) {
    server.respond([](QTcpSocket& s, const QByteArray& path) {
        // The page names its picture by a path on the same server, so one handler serves both:
        // this path gets the picture, every other path the page.
        if (path == "/wide.png") return LoopbackServer::answer(s, 200, pngBytes(4000, 2000, Qt::blue));
        LoopbackServer::answer(s, 200, "<title>The Article</title><meta property=\"og:image\" content=\"/wide.png\">");
    });
    ClipInspector inspector(context);
    inspector.setClip(linkClip("https://test.example/article"));
    ASSERT_TRUE(waitFor([&] { return !inspector.text().isEmpty(); }));
    inspector.previewButton()->click();
    ASSERT_TRUE(waitFor([&] { return inspector.website().has_value(); }));
    EXPECT_EQ(inspector.website()->title, QStringLiteral("The Article"));
    ASSERT_TRUE(waitFor([&] { return inspector.websiteImage().has_value(); }));
    // 4000 by 2000 comes down to 640 by 320: both sides are multiplied by 0.16, which keeps the
    // two-to-one shape.
    EXPECT_EQ(inspector.websiteImage()->size(), QSize(640, 320));
    QStringList labels;
    for (const auto& row : inspector.informationRows()) labels << row.label;
    // The lists are compared in order, so the Title row must not only appear but stand between URL
    // and Copied.
    EXPECT_EQ(labels, (QStringList{"Type", "URL", "Title", "Copied", "Size"}));
    EXPECT_EQ(inspector.previewButton(), nullptr);
}

TEST_F(ClipInspectorTest, FailedPreviewOffersRetry) {
    server.respond([](QTcpSocket& s, const QByteArray&) { LoopbackServer::answer(s, 404, "gone"); });
    ClipInspector inspector(context);
    inspector.setClip(linkClip("https://test.example/article"));
    inspector.loadWebsite();
    ASSERT_TRUE(waitFor([&] { return inspector.previewFailed(); }));
    EXPECT_EQ(inspector.previewButton()->text(), QStringLiteral("Retry preview"));
}

// With the program's own time-outs: a page that trickles a byte every 100 ms ends in
// "Retry preview" once the 6-second fetch time is over, not in "Loading preview…" forever.
TEST_F(ClipInspectorTest, ATricklingPageEndsInRetryWithinTheFetchTime) {
    // Uses the same loopback server with default time-outs. It is declared before the inspector,
    // so it is destroyed after it and outlives any fetch the inspector has running.
    LoopbackNetworkAccess production(server.port(), NetworkAccess::Timeouts{});
    ClipViewContext timed{*controller, h.settings, pool, appIcons, media, websiteIcons, production,
                          h.previewCache, accessibility, windowSystem, &clicks, &quickLook};
    server.respond([](QTcpSocket& s, const QByteArray&) {
        // Every byte counts as progress, so a limit on silence alone would not end this fetch.
        // Only a limit on the whole time does.
        LoopbackServer::trickle(s, "<html><head>", std::chrono::milliseconds(100));
    });
    ClipInspector inspector(timed);
    inspector.setClip(linkClip("https://test.example/article"));
    ASSERT_TRUE(waitFor([&] { return !inspector.text().isEmpty(); }));
    // Started after the clip's text has loaded, so that only the website fetch is timed.
    QElapsedTimer clock;
    clock.start();
    inspector.loadWebsite();
    EXPECT_EQ(inspector.previewButton()->text(), QStringLiteral("Loading preview\u2026"));
    // The wait is longer than the 11 seconds allowed below, so a fetch ending after, say, 15
    // seconds fails on its measured time rather than on this wait.
    ASSERT_TRUE(waitFor([&] { return inspector.previewFailed(); }, 20000));
    EXPECT_LT(clock.elapsed(), 6000 + 5000);  // a margin for a loaded machine
    EXPECT_EQ(inspector.previewButton()->text(), QStringLiteral("Retry preview"));
}

TEST_F(ClipInspectorTest, PinAndDeleteButtonsFollowTheClip) {
    ClipInspector inspector(context);
    Clip clip = clipOf(ClipKind::text);
    inspector.setClip(clip);
    EXPECT_EQ(inspector.pinButton()->toolTip(), QStringLiteral("Pin clip"));
    clip.pinned = true;
    inspector.setClip(clip);
    EXPECT_EQ(inspector.pinButton()->toolTip(), QStringLiteral("Unpin clip"));
    EXPECT_EQ(inspector.deleteButton()->toolTip(), QStringLiteral("Delete clip"));
    // However slow the machine, the second click counts as part of a double click.
    QStyleHints& hints = *QGuiApplication::styleHints();
    // The interval belongs to the whole application, so it is kept here and put back at the end
    // for the tests that follow.
    const int interval = hints.mouseDoubleClickInterval();
    hints.setMouseDoubleClickInterval(60000);
    const auto before = controller->recentClips().size();
    inspector.deleteButton()->click();
    ASSERT_TRUE(waitFor([&] { return controller->recentClips().size() == before - 1; }));
    // The reload shows the neighbour; the double click's second click leaves it be.
    inspector.setClip(clipOf(ClipKind::color));
    // The clip shown is now a different one, but the click falls within 60 seconds of the first,
    // so the count must stay at one less than before.
    inspector.deleteButton()->click();
    QTest::qWait(50);
    EXPECT_EQ(controller->recentClips().size(), before - 1);
    // A click after the double-click interval deletes what is shown.
    hints.setMouseDoubleClickInterval(0);
    inspector.deleteButton()->click();
    ASSERT_TRUE(waitFor([&] { return controller->recentClips().size() == before - 2; }));
    hints.setMouseDoubleClickInterval(interval);
}

TEST_F(ClipInspectorTest, AReloadOfTheSameClipRebuildsNothing) {
    ClipInspector inspector(context);
    inspector.resize(380, 640);
    inspector.show();
    Clip clip = clipOf(ClipKind::text);
    inspector.setClip(clip);
    ASSERT_TRUE(waitFor([&] { return inspector.text() == QStringLiteral("Plain words to read"); }));
    // Clears widgets already on their way out, so the pointers taken next follow the ones that are
    // meant to stay.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A QPointer turns null when its widget is destroyed, so it reveals a rebuild even if the new
    // widget shows the same words.
    const QPointer<QWidget> body = widgetShowing(inspector, QStringLiteral("Plain words to read"));
    ASSERT_TRUE(body);
    const QPointer<QWidget> copied = widgetShowing(inspector, QStringLiteral("Copied"));
    ASSERT_TRUE(copied);

    // The library's reload hands the same clip again, once as it was and once pinned.
    inspector.setClip(clip);
    // Only the pinned flag differs while the ID stays the same: the button must change, but
    // neither the text nor the rows may be replaced.
    clip.pinned = true;
    inspector.setClip(clip);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(body) << "the text was shown anew";
    EXPECT_EQ(widgetShowing(inspector, QStringLiteral("Plain words to read")), body.data());
    EXPECT_TRUE(copied) << "the information rows were made anew";
    EXPECT_EQ(inspector.pinButton()->toolTip(), QStringLiteral("Unpin clip"));

    // Another clip is another card.
    inspector.setClip(clipOf(ClipKind::color));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(body);
}

TEST_F(ClipInspectorTest, AFittingTextShowsWholeWithNothingToScrollAtEveryWidth) {
    ClipInspector inspector(context);
    inspector.resize(380, 640);
    inspector.show();
    // The paragraph takes more lines as the pane narrows: its view grows with them.
    const struct {
        const char* text;
        // An upper limit on the view's height in pixels, not itself allowed. It applies at every
        // width tried, so a view that scrolls nothing merely by being far too tall fails as well.
        int tallest;
    } cases[] = {{"a short note", 60},
                 {"Plain words to read", 60},
                 {"two lines\nand a break\n", 60},
                 {"A paragraph of ordinary words that should wrap across several lines in the inspector when the "
                  "window is narrow, and fewer when wide.",
                  160}};
    for (const auto& c : cases) {
        copyText(c.text);
        inspector.setClip(controller->recentClips().front());
        ASSERT_TRUE(waitFor([&] { return inspector.text() == QString::fromUtf8(c.text); }));
        // The widths shrink and then return to 520, so the view must also give back the height it
        // gained when narrow.
        for (const int width : {520, 380, 300, 520}) {
            inspector.resize(width, 640);
            QTest::qWait(50);
            ASSERT_NE(inspector.textView(), nullptr);
            // A scroll bar whose maximum is 0 has no range, meaning that the whole text fits in
            // the view.
            EXPECT_EQ(inspector.textView()->area().verticalScrollBar()->maximum(), 0) << c.text << " at " << width;
            EXPECT_LT(inspector.textView()->height(), c.tallest) << c.text << " at " << width;
        }
    }
}

TEST_F(ClipInspectorTest, AHugeTextIsLaidOutOnlyAsFarAsItShows) {
    copyText(fourMebibytesOfText());
    const Clip big = controller->recentClips().front();
    // 4 << 20 is 4,194,304 bytes. The check makes sure the stored clip really is huge before
    // anything is concluded from it.
    ASSERT_GE(big.byteSize, 4 << 20);
    ClipInspector inspector(context);
    inspector.resize(380, 640);
    inspector.show();
    inspector.setClip(big);
    // Nothing has been waited for yet, so the preview must be on show when setClip returns, ahead
    // of the full text.
    EXPECT_TRUE(shownTexts(inspector).contains(QString::fromStdString(big.preview))) << "the preview shows at once";
    ASSERT_TRUE(waitFor([&] { return inspector.text().size() > 1000; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Painting at once makes the view lay out the paragraphs in sight, which the counts below rely
    // on.
    inspector.repaint();
    EXPECT_LE(longestShownText(inspector), PreparedText::Limits{}.maxCharacters);
    // Rules out an empty result: without it, a view that had painted nothing would pass the upper
    // limit too.
    EXPECT_GT(laidOutParagraphs(inspector), 0);
    EXPECT_LT(laidOutParagraphs(inspector), 40) << "more than the pane shows";
    ASSERT_NE(inspector.textView(), nullptr);
    EXPECT_TRUE(inspector.textView()->cutNote().startsWith(QStringLiteral("Showing the first ")) &&
                inspector.textView()->cutNote().endsWith(QStringLiteral(" characters. Copy takes the whole text.")))
        << inspector.textView()->cutNote().toStdString();
    EXPECT_TRUE(inspector.textView()->text().startsWith(QStringLiteral("Line 0 of a very long document")));

    // A narrower pane lays out again only what shows.
    inspector.resize(300, 500);
    inspector.repaint();
    EXPECT_LT(laidOutParagraphs(inspector), 40);
    // The text is as tall as the pane allows, not as tall as the text.
    EXPECT_LE(inspector.textView()->height(), 500);
}

// A huge text still being read and built when another clip is chosen never replaces the newer
// clip's text, nor its view.
TEST_F(ClipInspectorTest, AHugeTextSupersededByAnotherClipNeverLands) {
    copyText(fourMebibytesOfText());
    const Clip big = controller->recentClips().front();
    ASSERT_GE(big.byteSize, 4 << 20);
    const Clip small = linkClip("Plain words to read");
    ClipInspector inspector(context);
    inspector.resize(380, 640);
    inspector.show();
    inspector.setClip(big);
    // No events are processed between the two calls, so the first clip's result has had no chance
    // to reach the pane when the second takes over.
    inspector.setClip(small);
    ASSERT_TRUE(waitFor([&] { return inspector.text() == QStringLiteral("Plain words to read"); }));
    // The huge text was asked for first: once a later read of it is done, so is the first.
    QFuture<ShownText> later = preparedFullText(context, big);
    ASSERT_TRUE(waitFor([&] { return later.isFinished(); }));
    // A finished future may still have its hand-over queued for the main thread. Running the
    // events gives a stale result its chance to land before the checks.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(inspector.text(), QStringLiteral("Plain words to read"));
    ASSERT_NE(inspector.textView(), nullptr);
    EXPECT_EQ(inspector.textView()->text(), QStringLiteral("Plain words to read"));
    EXPECT_TRUE(inspector.textView()->cutNote().isEmpty());
}

TEST_F(ClipInspectorTest, ATextTheViewBreaksIsCopiedWithItsOwnLineBreaks) {
    const std::string line(3000, 'w');
    copyText("first\n" + line);
    ClipInspector inspector(context);
    inspector.resize(380, 640);
    inspector.show();
    inspector.setClip(controller->recentClips().front());
    ASSERT_TRUE(waitFor([&] { return inspector.text().size() > 3000; }));
    ASSERT_NE(inspector.textView(), nullptr);
    QPlainTextEdit& area = inspector.textView()->area();
    // The source has one line break and so two paragraphs. More than two blocks means that the
    // 3000-character line was split for display.
    EXPECT_GT(area.document()->blockCount(), 2) << "the long line shows in pieces";
    area.selectAll();
    area.copy();
    // The clipboard must hold the single original line break and an unbroken run of 3000 letters,
    // with none of the breaks added for display.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString("first\n" + line));
}

}  // namespace
}  // namespace tovra::test
