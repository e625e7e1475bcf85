/*
 * Exercises a clip's card at four levels: the layout and painting of one card, its menus, a real
 * list view whose delegate turns pointer input into actions, and the store that loads previews.
 * Each action callback writes to a counter or a log, so a test sees what ran and for which clip.
 * The view tests take click points from the same geometry the delegate uses, while the layout and
 * painting tests hand in ready-made preview states and wait for no load. Store tests ask for a
 * card's state repeatedly while the event loop runs, since asking is also what starts a load. The
 * last tests drive the hover and favourite animations frame by frame, without painting a card.
 */
#include <QApplication>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStandardItemModel>
#include <QTcpSocket>

#include <algorithm>
#include <ostream>

#include "tests/support/qt/MnemonicWatch.h"
#include "tests/support/qt/PixelDifference.h"
#include "tests/ui_clip/ClipViewsFixture.h"
#include "ui/clip/CardPreviewStore.h"
#include "ui/clip/ClipCardAnimations.h"
#include "ui/clip/ClipCardDelegate.h"

namespace tovra::test {
namespace {

// Counts how often each callback of actionsFor() ran. The callbacks hold a reference to this
// object, so it must outlive every menu built from them.
struct Calls {
    int paste = 0, copy = 0, pin = 0, remove = 0, stack = 0;
    // One entry per assignment, in order; nullopt is a real entry and stands for picking "None".
    std::vector<std::optional<std::int64_t>> assigned;
};

// Leaves onStack empty unless stack is true, because a menu decides from an empty callback whether
// to offer the stack. The collections are moved into the actions, so the caller's ids come back
// through onAssign.
ClipCardActions actionsFor(Calls& calls, std::vector<Collection> collections = {}, bool stack = false) {
    ClipCardActions actions;
    actions.onPaste = [&calls] { ++calls.paste; };
    actions.onCopy = [&calls] { ++calls.copy; };
    actions.onTogglePin = [&calls] { ++calls.pin; };
    actions.onDelete = [&calls] { ++calls.remove; };
    actions.onAssign = [&calls](std::optional<std::int64_t> id) { calls.assigned.push_back(id); };
    actions.collections = std::move(collections);
    if (stack) actions.onStack = [&calls] { ++calls.stack; };
    return actions;
}

// Separators become "-" and keep their place, so a position in the returned list is also the index
// into menu.actions() that the tests use to trigger an item.
QStringList texts(const QMenu& menu) {
    QStringList out;
    for (QAction* action : menu.actions()) {
        out << (action->isSeparator() ? QStringLiteral("-") : shownText(action->text()));
    }
    return out;
}

// The store is built from the context of the base fixture, which is constructed before it and
// destroyed after it.
class ClipCardTest : public ClipViewsFixture {
protected:
    CardPreviewStore store{context, 464};
};

// Which action ran, for which clip.
struct Acted {
    std::string action;
    qint64 clipID = 0;
    bool operator==(const Acted&) const = default;
};
// Lets a failed comparison or a streamed log.front() print as, for example, "copy@12" instead of
// raw bytes.
std::ostream& operator<<(std::ostream& out, const Acted& acted) { return out << acted.action << "@" << acted.clipID; }

// Each callback copies the clip's id when the actions are built, and does not look the clip up
// when it runs. An entry in the log therefore names the clip the actions were made for, even if
// its row holds another clip by then. The log itself is held by reference and must outlive the
// callbacks.
ClipCardActions recording(std::vector<Acted>& log, const Clip& clip) {
    const auto record = [&log, id = clip.id](const char* action) { return [&log, id, action] { log.push_back({action, id}); }; };
    ClipCardActions actions;
    actions.onPaste = record("paste");
    actions.onCopy = record("copy");
    actions.onTogglePin = record("pin");
    actions.onDelete = record("delete");
    actions.onStack = record("stack");
    return actions;
}

// Finds the menu through the application's top-level widgets, since the delegate opens it without
// handing it to the test. It returns the first visible one, so a test that opens a second menu has
// to close the first.
QMenu* openMenu() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible()) return menu;
    }
    return nullptr;
}

// Compares the unprocessed action text, unlike texts(), so it suits labels whose stored text is
// exactly what is asked for. It returns null when nothing matches.
QAction* itemNamed(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
        if (action->text() == text) return action;
    }
    return nullptr;
}

// Cards in a real list view, clicked as a pointer clicks: a press and a release, with no
// hover state in the item options (a click never carries it).
class ClipCardViewTest : public ClipCardTest {
protected:
    // Builds a view of three cards: row 0 is a text, row 1 an image and row 2 a colour.
    void SetUp() override {
        ClipCardTest::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so it has to be checked
        // here before its results are used.
        if (HasFatalFailure()) return;
        clips = {clipOf(ClipKind::text), clipOf(ClipKind::image), clipOf(ClipKind::color)};
        // The model supplies nothing but rows; what a row shows comes from clips, through the
        // delegate's lookup.
        list.setRowCount(static_cast<int>(clips.size()));
        list.setColumnCount(1);
        view.setModel(&list);
        view.setViewMode(QListView::IconMode);
        view.setFlow(QListView::LeftToRight);
        view.setMovement(QListView::Static);
        view.setMouseTracking(true);
        // The view is the delegate's parent and deletes it. The lookup returns a pointer into
        // clips, so tests replace elements in place; adding elements could move them and leave
        // such a pointer dangling.
        delegate = new ClipCardDelegate(
            context, store, [this](const QModelIndex& index) { return &clips[std::size_t(index.row())]; },
            [this](const Clip& clip) { return recording(log, clip); }, 196, false, &view);
        view.setItemDelegate(delegate);
        view.resize(3 * 260, 240);
        view.show();
        // Item rectangles and mouse events are used right after this, so the view has to be on
        // screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // A menu left open by a test would still be a visible top-level widget, and openMenu() in the
    // next test could find it.
    void TearDown() override {
        if (QMenu* menu = openMenu()) menu->close();
    }

    // Worked out anew on each call from the view's current layout, the clip now at that row and
    // its preview state, so the areas match what the delegate would use. The rectangles are in
    // viewport coordinates, as the mouse events need.
    ClipCard::Geometry card(int row) {
        const Clip& clip = clips[std::size_t(row)];
        return ClipCard::geometry(delegate->cardRect(view.visualRect(list.index(row, 0))), clip, store.state(clip));
    }
    void click(const QPointF& at) { QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at.toPoint()); }

    // Members are destroyed in reverse order, so the view, along with the delegate it owns, goes
    // before the model and the clips that they point to.
    std::vector<Clip> clips;
    QStandardItemModel list;
    QListView view;
    ClipCardDelegate* delegate = nullptr;
    std::vector<Acted> log;
};

TEST_F(ClipCardViewTest, TheHoverBarsButtonsActOnTheirClipAndOnlyTheRestOfTheCardPastes) {
    const qint64 image = clips[1].id;
    click(card(1).copy.center());
    click(card(1).favorite.center());
    // Left of and below the preview's centre, at a spot that belongs to no button, so the click
    // counts as one on the card itself and pastes.
    click(card(1).preview.center() + QPointF(-40, 30));
    EXPECT_EQ(log, (std::vector<Acted>{{"copy", image}, {"pin", image}, {"paste", image}}));

    // A press that ends somewhere else does nothing, like a button's.
    log.clear();
    // Press and release are on the same card but on different targets: neither the paste of the
    // first nor the copy of the second may run.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, card(2).preview.center().toPoint());
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, card(2).copy.center().toPoint());
    // The message is evaluated only when the check fails, that is, when the log has an entry;
    // front() is never called on an empty log.
    EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(ClipCardViewTest, MoreActionsOpensOnItsCardAndKeepsThatClipThroughAReload) {
    // A copy, because clips[0] is overwritten below while its id is still needed for the
    // comparison.
    const Clip first = clips[0];
    click(card(0).more.center());
    QMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr) << "the \u2026 button opened no menu";
    EXPECT_TRUE(log.empty()) << "opening the menu ran " << log.front();
    EXPECT_EQ(texts(*menu), (QStringList{"Quick Look", "Add to paste stack", "Delete"}));
    // The distance is the sum of the horizontal and vertical offsets in global coordinates, so two
    // pixels of rounding in all are allowed.
    EXPECT_LE((menu->geometry().topLeft() - view.viewport()->mapToGlobal(card(0).more.bottomLeft().toPoint())).manhattanLength(), 2)
        << "it hangs below the button";

    // A reload puts another clip at that place while the menu is open.
    clips[0] = clips[2];
    // Row 0 now holds the colour clip. A menu that looked its clip up on triggering would log that
    // clip's id instead of first.id.
    view.viewport()->update();
    QAction* stack = itemNamed(*menu, QStringLiteral("Add to paste stack"));
    ASSERT_NE(stack, nullptr);
    stack->trigger();
    EXPECT_EQ(log, (std::vector<Acted>{{"stack", first.id}}));

    // The context menu binds its clip the same way.
    log.clear();
    // Closed before the next click, so that openMenu() can only return the context menu.
    menu->close();
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, card(1).preview.center().toPoint());
    QMenu* context = openMenu();
    ASSERT_NE(context, nullptr);
    // Read before row 1 is overwritten: the id expected is that of the clip under the pointer when
    // the menu opened.
    const qint64 underPointer = clips[1].id;
    clips[1] = first;
    itemNamed(*context, QStringLiteral("Delete"))->trigger();
    EXPECT_EQ(log, (std::vector<Acted>{{"delete", underPointer}}));
}

// The preview's words never lie under the hover bar's buttons, and a text cut after its sixth
// line ends in one ellipsis.
TEST_F(ClipCardTest, PreviewTextStandsClearOfTheHoverBarAndEndsInOneEllipsis) {
    copyText("Meeting notes from the planning session with everyone who could come along on Tuesday\n"
             "second\nthird\nfourth\nfifth\nsixth line\nseventh line is cut");
    Clip notes = clipOf(ClipKind::text);
    Clip link = clipOf(ClipKind::link);
    // The title is put into the state by hand, so the layout is tested without any website load.
    CardPreviewStore::State titled;
    titled.website = WebsitePreview{QStringLiteral("A page whose title is long enough to need both of its lines"),
                                    std::nullopt};
    // The clip is held by reference, so notes and link have to stay alive and unchanged while the
    // cases run.
    struct Case {
        const char* name;
        const Clip& clip;
        CardPreviewStore::State state;
        qreal width;
    };
    const Case cases[] = {
        {"text card", notes, {}, ClipCard::width},
        {"wide text card", notes, {}, 300},
        {"link title", link, titled, ClipCard::width},
    };
    for (const Case& c : cases) {
        // The card does not start at the origin, so text or buttons placed without adding the
        // card's own position would show up as a mismatch.
        const QRectF rect(10, 20, c.width, 196);
        const ClipCard::Geometry g = ClipCard::geometry(rect, c.clip, c.state);
        const std::vector<ClipCard::TextLine> lines = ClipCard::previewText(rect, c.clip, c.state);
        ASSERT_FALSE(lines.empty()) << c.name;
        for (const ClipCard::TextLine& line : lines) {
            // Uses the advance of the words, not the width of the line's rectangle: a rectangle
            // may reach under the bar as long as the words in it do not.
            const QRectF inked(line.rect.left(), line.rect.top(), line.advance, line.rect.height());
            for (const QRectF& button : {g.copy, g.favorite, g.more}) {
                EXPECT_FALSE(inked.intersects(button)) << c.name << ": \"" << line.text.toStdString() << "\"";
            }
            EXPECT_LE(inked.right(), rect.right() - 11) << c.name;
        }
    }
    // A word too long for the room beside the bar but not for the card is not cut in two
    // there: it starts below the bar, whole (a link's site icon goes along with its title).
    Clip longHost = link;
    longHost.preview = "https://www.crilorenest.com/zanlinmo";
    Clip longWord = notes;
    longWord.preview = "Incomprehensibilities abound in this note";
    const std::pair<const Clip&, const char*> words[] = {{longHost, "crilorenest.com"},
                                                        {longWord, "Incomprehensibilities"}};
    for (const auto& [clip, word] : words) {
        const QRectF rect(0, 0, ClipCard::width, 196);
        const std::vector<ClipCard::TextLine> lines = ClipCard::previewText(rect, clip, {});
        ASSERT_FALSE(lines.empty()) << word;
        // The first line must hold the whole word; a word broken to fit beside the bar would leave
        // just its beginning here.
        EXPECT_TRUE(lines.front().text.startsWith(QString::fromLatin1(word))) << lines.front().text.toStdString();
        EXPECT_GE(lines.front().rect.top(), ClipCard::geometry(rect, clip, {}).more.bottom()) << word;
    }

    // Texts cut after their sixth line, with words of every length, so that many a sixth line
    // leaves room after it: each ends in exactly one ellipsis.
    for (int letters = 1; letters <= 24; ++letters) {
        Clip cut = notes;
        std::string text;
        // Words run "aaa bbb ccc ..." for three letters and start again at "a" after "z". The 120
        // words make 240 characters at one letter each and 3000 at 24, and the check below
        // requires each of these texts to fill all six lines.
        for (int word = 0; word < 120; ++word) text += std::string(std::size_t(letters), char('a' + word % 26)) + " ";
        cut.preview = text;
        const std::vector<ClipCard::TextLine> lines = ClipCard::previewText(QRectF(0, 0, ClipCard::width, 196), cut, {});
        ASSERT_EQ(lines.size(), 6u) << letters;
        const QString last = lines.back().text;
        EXPECT_TRUE(last.endsWith(QChar(0x2026))) << last.toStdString();
        // Counts as well as checking the end, since a line shortened with an ellipsis could
        // otherwise be given a second one.
        EXPECT_EQ(last.count(QChar(0x2026)), 1) << last.toStdString();
    }
}

// A card painted at rest onto a picture of its own has its corners cut out afterwards instead
// of being clipped to its rounded shape: it looks the same, inside and outside the corners.
TEST_F(ClipCardTest, ACardOnAPictureOfItsOwnLooksAsTheCardClippedToItsShape) {
    CardPreviewStore::State color;
    color.color = QColor(153, 153, 153);
    color.hex = QStringLiteral("#999999");
    CardPreviewStore::State picture;
    // Any picture will do here, as both ways of painting get the same one; it is given directly so
    // that nothing has to load.
    QImage blue(64, 40, QImage::Format_ARGB32_Premultiplied);
    blue.fill(QColor(30, 120, 220));
    picture.image = blue;
    struct Case {
        const char* name;
        Clip clip;
        CardPreviewStore::State state;
    };
    const Case cases[] = {
        {"text", clipOf(ClipKind::text), {}},
        {"link", clipOf(ClipKind::link), {}},
        {"colour", clipOf(ClipKind::color), color},
        {"picture", clipOf(ClipKind::image), picture},
    };
    for (const qreal ratio : {1.0, 2.0}) {
        for (const Case& c : cases) {
            const auto drawn = [&](bool ownPicture) {
                // The card is 196 high with a margin of 10 on each side, which gives 216, or 432
                // pixels at a ratio of 2. The margin makes paint outside the card visible to the
                // comparison.
                QImage image((QSizeF(ClipCard::width + 20, 216) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                // A new QImage has uninitialised pixels; without this fill the comparison and the
                // alpha checks below would read chance values.
                image.fill(Qt::transparent);
                QPainter painter(&image);
                ClipCard::Look look;
                look.ownPicture = ownPicture;
                ClipCard::paint(painter, QRectF(10, 10, ClipCard::width, 196), context, c.clip, c.state, look);
                return image;
            };
            const QImage clipped = drawn(false);
            const QImage cut = drawn(true);
            // Only the corners' edge pixels may differ, by their share of the edge.
            EXPECT_LE(test::largestDifference(clipped, cut), 20) << c.name << " at " << ratio;
            EXPECT_EQ(qAlpha(cut.pixel(0, 0)), 0) << c.name;
            // The point rounds to pixel (11, 11) at a ratio of 1 and (21, 21) at 2, one pixel in
            // from the card's square corner, where the rounded shape leaves nothing painted.
            const QPoint corner = (QPointF(10.5, 10.5) * ratio).toPoint();
            EXPECT_EQ(qAlpha(cut.pixel(corner)), 0) << c.name << ": the corner is not cut";
            const QPoint middle = (QPointF(10 + ClipCard::width / 2, 110) * ratio).toPoint();
            // Guards against a cut that clears too much: an empty picture would pass both corner
            // checks.
            EXPECT_GT(qAlpha(cut.pixel(middle)), 0) << c.name;
        }
    }
}

TEST_F(ClipCardTest, ContextMenuItems) {
    Calls calls;
    Clip clip = clipOf(ClipKind::image);
    // The menu has no parent, so the unique_ptr is its sole owner. With no collections given, the
    // "Add to Collection" item is left out altogether.
    std::unique_ptr<QMenu> plain(ClipCard::contextMenu(context, clip, actionsFor(calls), nullptr));
    EXPECT_EQ(texts(*plain), (QStringList{"Quick Look", "Paste", "Copy", "Favorite", "-", "Delete"}));

    clip.pinned = true;
    // The ids 7, 9 and 11 differ from the positions in the list, so a menu that passed on an index
    // instead of an id would be noticed.
    std::unique_ptr<QMenu> filed(ClipCard::contextMenu(
        context, clip, actionsFor(calls, {{7, "Work", 1}, {9, "Home & Garden", 0}, {11, "Later", 2}}), nullptr));
    EXPECT_EQ(texts(*filed), (QStringList{"Quick Look", "Paste", "Copy", "Unfavorite", "Add to Collection", "-", "Delete"}));
    // Index 4 is "Add to Collection" in the list just checked.
    QMenu* collections = filed->actions()[4]->menu();
    ASSERT_NE(collections, nullptr);
    EXPECT_EQ(texts(*collections), (QStringList{"None", "-", "Work", "Home & Garden", "Later"}));
    // In the submenu 0 is "None", 1 the separator, 2 "Work" and 3 "Home & Garden", so this assigns
    // id 9 and the next line assigns nullopt.
    collections->actions()[3]->trigger();
    collections->actions()[0]->trigger();
    EXPECT_EQ(calls.assigned, (std::vector<std::optional<std::int64_t>>{9, std::nullopt}));
    // Index 1 is "Paste" and index 6 "Delete"; the separator at 5 counts as an action too.
    filed->actions()[1]->trigger();
    filed->actions()[6]->trigger();
    EXPECT_EQ(calls.paste, 1);
    EXPECT_EQ(calls.remove, 1);
}

TEST_F(ClipCardTest, MoreActionsOfferTheStackOnlyWhenTheOwnerHasOne) {
    Calls calls;
    const Clip clip = clipOf(ClipKind::link);
    std::unique_ptr<QMenu> library(ClipCard::moreActionsMenu(context, clip, actionsFor(calls), nullptr));
    EXPECT_EQ(texts(*library), (QStringList{"Quick Look", "Delete"}));
    std::unique_ptr<QMenu> gallery(ClipCard::moreActionsMenu(context, clip, actionsFor(calls, {}, true), nullptr));
    EXPECT_EQ(texts(*gallery), (QStringList{"Quick Look", "Add to paste stack", "Delete"}));
    gallery->actions()[1]->trigger();
    EXPECT_EQ(calls.stack, 1);
    // No callback exists for this item in ClipCardActions as filled here; it reaches the fixture's
    // quickLook through the context.
    gallery->actions()[0]->trigger();
    EXPECT_TRUE(quickLook.isOpen()) << "Quick Look is the one action the card does itself";
    EXPECT_EQ(calls.paste, 0);
}

TEST_F(ClipCardTest, PreviewStateLoadsPerKindAndALockClearsPictures) {
    const Clip image = clipOf(ClipKind::image);
    const Clip color = clipOf(ClipKind::color);
    // The first request for a state starts the load, and the result arrives through the event
    // loop. The same call then serves to poll for it.
    store.state(image);
    store.state(color);
    ASSERT_TRUE(waitFor([&] { return store.state(image).image.has_value() && store.state(color).color.has_value(); }));
    EXPECT_EQ(store.state(color).hex, QStringLiteral("#999999"));
    controller->lock();
    // These calls also stand for a repaint while locked: they must not mark the cards as loaded or
    // failed for good, or the wait after the unlock would run out.
    EXPECT_FALSE(store.state(image).image.has_value());
    EXPECT_FALSE(store.state(color).color.has_value()) << "no content of the vault stays after a lock";

    // Painted while locked (nothing can load then), then unlocked: every card loads again,
    // as on a fresh start.
    ControllerHarness::unlock(*controller);
    ASSERT_TRUE(controller->isUnlocked());
    EXPECT_TRUE(waitFor([&] { return store.state(image).image.has_value() && store.state(color).color.has_value(); }))
        << "the pictures never came back after the unlock";
}

TEST_F(ClipCardTest, APreviewSettingChangedDuringAWebsiteLoadLeavesNoLoadingBehind) {
    // QPointer, because a socket may be deleted while it is listed here, and the entry then turns
    // null. Keeping the request unanswered is what holds the load open.
    std::vector<QPointer<QTcpSocket>> held;  // the page is on its way: no answer yet
    server.respond([&](QTcpSocket& socket, const QByteArray&) { held.push_back(&socket); });
    const Clip link = linkClip("https://test.example/article");
    store.state(link);
    store.loadWebsite(link);
    ASSERT_TRUE(store.state(link).previewLoading);
    // Waits until the request has reached the server, so the setting changes during a transfer and
    // not before it.
    ASSERT_TRUE(waitFor([&] { return !held.empty(); }));

    // The loading state has to end within this call: the next line checks it without letting the
    // event loop run.
    h.settings.setWebsiteIconsEnabled(true);
    EXPECT_FALSE(store.state(link).previewLoading) << "the button kept saying \u201cLoading\u2026\u201d";

    // The button works again, and its answer ends the loading.
    server.respond([](QTcpSocket& socket, const QByteArray& path) {
        // Icons are enabled by now, so a request for the icon may come as well. It gets a 404,
        // which must not keep the page's title from arriving.
        LoopbackServer::answer(socket, path == "/favicon.ico" ? 404 : 200, "<title>Article</title>");
    });
    store.loadWebsite(link);
    EXPECT_TRUE(store.state(link).previewLoading);
    ASSERT_TRUE(waitFor([&] { return store.state(link).website.has_value(); }));
    EXPECT_FALSE(store.state(link).previewLoading);
    EXPECT_EQ(store.state(link).website->title, QStringLiteral("Article"));

    // Automatic previews turned on while a load runs: the running one gives way to a new one
    // that ends too.
    const Clip second = linkClip("https://test.example/second");
    server.respond([&](QTcpSocket& socket, const QByteArray&) { held.push_back(&socket); });
    store.state(second);
    store.loadWebsite(second);
    ASSERT_TRUE(store.state(second).previewLoading);
    server.respond([](QTcpSocket& socket, const QByteArray& path) {
        LoopbackServer::answer(socket, path == "/favicon.ico" ? 404 : 200, "<title>Second</title>");
    });
    // Nothing calls loadWebsite() after this, so the title awaited below has to come without
    // another press of the button.
    h.settings.setRichLinkPreviewsEnabled(true);
    ASSERT_TRUE(waitFor([&] { return store.state(second).website.has_value(); }));
    EXPECT_FALSE(store.state(second).previewLoading);
}

// A card's site icon on its way is dropped with the card's entry: its transfer stops too.
TEST_F(ClipCardTest, ForgettingACardStopsItsSiteIconTransfer) {
    std::vector<QPointer<QTcpSocket>> held;  // the icon is on its way: no answer yet
    server.respond([&](QTcpSocket& socket, const QByteArray&) { held.push_back(&socket); });
    // With site icons on, asking for the card's state is enough to start a transfer; loadWebsite()
    // is not called in this test.
    h.settings.setWebsiteIconsEnabled(true);
    store.state(linkClip("https://test.example/article"));
    ASSERT_TRUE(waitFor([&] { return !held.empty(); }));
    store.clear();
    // Well before the icon's own time limit (4 s) would end it.
    EXPECT_TRUE(waitFor([&] { return !held.front() || held.front()->state() == QAbstractSocket::UnconnectedState; }, 1000))
        << "the icon's transfer went on for a card nobody shows";
}

// A link that carries a key is listed with its preview masked; its card names the host of the
// URL itself (never one read from the bullets), and "Website" when the key is the host.
TEST_F(ClipCardTest, ASecretBearingLinksCardNamesTheHostOfItsUrl) {
    // The key takes each place a URL has for it in turn: query, path, user information and host.
    // In the last case no part of the host may be shown, so the title falls back to a fixed word.
    const std::string key = secretText;
    const std::pair<std::string, const char*> cases[] = {
        {"https://test.example/?token=" + key, "test.example"},
        {"https://www.shop.example/reset/" + key, "shop.example"},
        {"https://ana:" + key + "@mail.example/inbox", "mail.example"},
        {"https://" + key + ".files.example/report.pdf", "Website"},
    };
    for (const auto& [url, host] : cases) {
        SCOPED_TRACE(url);
        copyText(url);
        const Clip& listed = controller->recentClips().front();
        ASSERT_TRUE(listed.containedSecret);
        ASSERT_EQ(listed.kind, ClipKind::link);
        ASSERT_EQ(listed.preview.find(key), std::string::npos) << "the preview is not masked";
        const std::vector<ClipCard::TextLine> lines = ClipCard::previewText(QRectF(0, 0, ClipCard::width, 196), listed, {});
        // The lines are joined with nothing between them, so a host wrapped over two lines still
        // compares equal, and any further text on the card would fail the check.
        QString title;
        for (const ClipCard::TextLine& line : lines) title += line.text;
        EXPECT_EQ(title.toStdString(), host);
        // Listed again, from the masked preview kept of the first list: the host comes along.
        const std::optional<std::string> first = listed.linkHost;
        // The host was copied out beforehand because a refresh may replace the list that listed
        // refers to; afterwards the front clip is fetched again.
        QFuture<void> again = controller->refresh();
        ASSERT_TRUE(waitFor([&] { return again.isFinished(); }));
        EXPECT_EQ(controller->recentClips().front().linkHost, first);
    }
}

TEST_F(ClipCardTest, SecretLinkFetchesNoPreviewEvenWithAutomaticPreviews) {
    h.settings.setRichLinkPreviewsEnabled(true);
    const Clip secret = secretLink();
    // An id of 0 would mean there is no stored clip, and the checks below would then pass without
    // testing anything.
    ASSERT_NE(secret.id, 0);
    store.state(secret);
    // Asks for the preview explicitly too, so both the automatic way and the button's way are
    // covered.
    store.loadWebsite(secret);
    // There is no event to wait for when nothing should happen; running the event loop for a fixed
    // time gives a wrongly started request the chance to reach the server.
    QTest::qWait(300);
    EXPECT_EQ(server.connections, 0);
    EXPECT_FALSE(store.state(secret).previewLoading);
}

}  // namespace
}  // namespace tovra::test

namespace tovra::test {
namespace {

using ClipCardAnimationTest = ClipViewsFixture;

TEST_F(ClipCardAnimationTest, OnlyHoveredCardsAreTrackedAndEachSettles) {
    ClipCardAnimations animations(accessibility);
    QStandardItemModel strip(1000, 1);
    for (int row = 0; row < strip.rowCount(); ++row) {
        // frame() both reports the card's present hover and favourite state and returns how it
        // looks at this moment, so calling it is what starts an animation. The first argument
        // identifies the card; the index says what to repaint.
        EXPECT_EQ(animations.frame(row, strip.index(row, 0), false, false).hover, 0);
    }
    EXPECT_EQ(animations.trackedCards(), 0) << "cards at rest keep no state";
    EXPECT_FALSE(animations.isAnimating());

    std::vector<QModelIndex> repainted;
    // The persistent index is stored as a plain one, which stays valid here because the strip's
    // rows do not change.
    QObject::connect(&animations, &ClipCardAnimations::changed,
                     [&](const QPersistentModelIndex& where) { repainted.push_back(where); });
    const QModelIndex third = strip.index(3, 0);
    EXPECT_LT(animations.frame(3, third, true, false).hover, 0.5) << "the hover look fades in";
    EXPECT_TRUE(animations.isAnimating());
    ASSERT_TRUE(waitFor([&] { return !animations.isAnimating(); }));
    EXPECT_FALSE(repainted.empty());
    EXPECT_TRUE(std::all_of(repainted.begin(), repainted.end(), [&](const QModelIndex& i) { return i == third; }))
        << "only the hovered card is repainted";
    EXPECT_EQ(animations.frame(3, third, true, false).hover, 1);
    // A hovered card stays tracked after its fade has ended, so that leaving it can fade out from
    // the full look.
    EXPECT_EQ(animations.trackedCards(), 1);

    // Favouriting it while hovered: one bounce, back to rest.
    EXPECT_EQ(animations.frame(3, third, true, true).bounce, 0);
    // Each poll repeats the same hovered and favourite values; other values would themselves start
    // a new animation.
    ASSERT_TRUE(waitFor([&] { return animations.frame(3, third, true, true).bounce > 0.1; }));
    ASSERT_TRUE(waitFor([&] { return !animations.isAnimating(); }));
    EXPECT_EQ(animations.frame(3, third, true, true).bounce, 0) << "a single bounce, not repeating";

    // Leaving fades out, and the settled card is forgotten.
    EXPECT_GT(animations.frame(3, third, false, true).hover, 0.5);
    ASSERT_TRUE(waitFor([&] { return !animations.isAnimating(); }));
    EXPECT_EQ(animations.trackedCards(), 0);
    EXPECT_EQ(animations.frame(3, third, false, true).hover, 0);
}

TEST_F(ClipCardAnimationTest, ReduceMotionShowsTheHoverLookAtOnceAndNothingBounces) {
    accessibility.setReduceMotion(true);
    ClipCardAnimations animations(accessibility);
    QStandardItemModel strip(1, 1);
    const QModelIndex card = strip.index(0, 0);
    // The card's number is 7 while its row is 0, so the two cannot be mixed up. The full look has
    // to be there in the first frame, with no wait.
    EXPECT_EQ(animations.frame(7, card, true, false).hover, 1);
    EXPECT_EQ(animations.frame(7, card, true, true).bounce, 0);
    EXPECT_FALSE(animations.isAnimating());
    EXPECT_EQ(animations.frame(7, card, false, true).hover, 0);
    // With no fade to finish, the card is forgotten in the same call that reports the pointer
    // gone.
    EXPECT_EQ(animations.trackedCards(), 0);
}

}  // namespace
}  // namespace tovra::test
