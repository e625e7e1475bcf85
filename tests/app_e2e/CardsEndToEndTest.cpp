// The clip cards of the real program under a real pointer: the gallery's card strip and the
// library's grid. Every control of a card is clicked once on the clip under the pointer (the
// hover bar's copy, favourite and "More actions" with its items, the context menu's items,
// the card itself), and what the user gets is checked: the clipboard (xclip), the vault, the
// window on screen, and the text pasted into another program's field, including the paste
// stack's "Paste All". The program's trace says where its hovered cards, their views' cells and
// their menus are; every wait is for a condition with a deadline.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QRegularExpression>

#include <signal.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "crypto/FileSecretStore.h"
#include "crypto/ResilientKeyProtector.h"
#include "crypto/VaultKeyManager.h"
#include "platform/UnavailableSecureEnclave.h"
#include "tests/app_e2e/ProgramFixture.h"
#include "tests/app_e2e/ProgramWindows.h"
#include "tests/app_e2e/ScreenGrab.h"
#include "tests/support/qt/ChildProcess.h"
#include "tests/support/qt/ProgramTrace.h"
#include "tests/support/qt/WaitUntil.h"
#include "vault/Vault.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::runTool;
using test::waitUntil;
using test::windowShown;

const QString kGallery = QStringLiteral("Tovra Gallery");
const QString kLibrary = QStringLiteral("Tovra Library");

// The Quick Look panel: our 600 × 480 window (it carries no title).
bool quickLookShown() {
    static const QRegularExpression line(QStringLiteral(R"re(^\s*(0x[0-9a-f]+) .*\("tovra" "Tovra"\)\s+600x480[+-])re"));
    const QString tree = QString::fromUtf8(runTool("xwininfo", {"-root", "-tree"}));
    for (const QString& text : tree.split('\n')) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch() && runTool("xwininfo", {"-id", match.captured(1)}).contains("IsViewable")) return true;
    }
    return false;
}

// A card as the program last traced it.
struct Card {
    qint64 id = 0;
    QRect rect;
    QString window;
    // Its view's cell, as much of it as is on screen (empty when not known).
    QRect cell;
    // The hover bar's buttons: 26 × 26, 8 in from the top and right, 6 apart.
    QPoint more() const { return {rect.right() - 8 - 13, rect.top() + 8 + 13}; }
    QPoint favorite() const { return more() - QPoint(32, 0); }
    QPoint copy() const { return favorite() - QPoint(32, 0); }
    // A point of the card that is no control: the middle of its preview, below the bar.
    QPoint body() const { return {rect.left() + rect.width() / 3, rect.top() + rect.height() / 2}; }
    // Its width, its hover bar and its body are on screen (the strip may cut a few pixels off
    // its bottom edge, where nothing is to be clicked).
    bool inView() const {
        return cell.left() <= rect.left() && rect.right() <= cell.right() && cell.contains(copy()) &&
               cell.contains(more()) && cell.contains(body());
    }
};

// An item view of cards, by its window and the name the trace gives it.
struct CardView {
    QString window;
    QString name;
};
const CardView kGalleryStrip{kGallery, QStringLiteral("GalleryStrip")};
const CardView kFavorites{kGallery, QStringLiteral("FavoriteStrip")};
const CardView kLibraryGrid{kLibrary, QStringLiteral("LibraryGrid")};

struct MenuItem {
    QString text;
    QRect rect;
};

class CardsEndToEnd : public test::ProgramFixture {
protected:
    void TearDown() override {
        if (tovra && !tovra->finished()) ::kill(static_cast<pid_t>(tovra->pid()), SIGTERM);
        if (tovra) tovra->waitForExit();
    }

    void startProgram(const QStringList& arguments = {}) {
        launch(arguments);
        ASSERT_TRUE(waitUntil([&] { return capturing(*tovra); }, kDeadline)) << tovra->standardError().toStdString();
    }
    void launch(const QStringList& arguments) {
        tovra = start(arguments);
        trace.emplace(*tovra, kDeadline);
    }

    QString editorText() {
        QString text;
        for (const QString& line : QString::fromUtf8(editor->standardOutput()).split('\n')) {
            if (line.startsWith("text ")) text = line.mid(5);
        }
        return text;
    }

    // Another program copies `text`; waits for the program's "Saved" line.
    void copy(const QByteArray& text) { copyAndWaitForSave(*tovra, text); }
    static QByteArray clipboard() { return runTool("xclip", {"-o", "-selection", "clipboard"}); }
    qsizetype toasts(const char* message) { return tovra->standardOutput().count(QByteArray("toast: ") + message + "\n"); }

    // The clips in the vault as the program stored them (read beside the running program).
    std::map<qint64, Clip> storedClips() {
        VaultKeyManager keys(std::make_shared<ResilientKeyProtector>(std::make_shared<UnavailableSecureEnclave>()),
                             std::make_shared<FileSecretStore>(home.vaultFolder() / "keys"));
        Vault vault(home.vaultFolder(), keys.unlock("end-to-end test").get());
        std::map<qint64, Clip> clips;
        for (Clip& clip : vault.recent(ClipFilters{}, 1000)) clips.emplace(clip.id, std::move(clip));
        return clips;
    }
    bool pinned(qint64 id) {
        const auto clips = storedClips();
        const auto found = clips.find(id);
        return found != clips.end() && found->second.pinned;
    }
    bool stored(qint64 id) { return storedClips().contains(id); }
    qint64 idOf(const std::string& preview) {
        for (const auto& [id, clip] : storedClips()) {
            if (clip.preview == preview) return id;
        }
        return 0;
    }

    // The traced card lines so far.
    std::vector<Card> cardTraces() {
        std::vector<Card> cards;
        for (const test::TraceLine& line : trace->lines("card")) {
            if (const std::optional<test::TracedPart> card = line.part()) {
                cards.push_back({card->name.section(' ', 0, 0).toLongLong(), card->rect, card->name.section(' ', 1), {}});
            }
        }
        return cards;
    }
    // Moves the pointer to `at` and gives the card hovered there, if any: the program writes
    // a card when the hover moves to it, and writes nothing while the pointer stays on the
    // same card.
    std::optional<Card> hoverAt(QPoint at, const QString& window) {
        const std::size_t before = cardTraces().size();
        test::pointAt(at);
        std::optional<Card> found;
        waitUntil(
            [&] {
                const std::vector<Card> cards = cardTraces();
                for (std::size_t i = before; i < cards.size(); ++i) {
                    if (cards[i].window == window) found = cards[i];
                }
                return found.has_value();
            },
            1500ms);
        if (found) return found;
        const std::vector<Card> cards = cardTraces();
        if (!cards.empty() && cards.back().window == window && cards.back().rect.contains(at)) return cards.back();
        return std::nullopt;
    }

    // The cells of `view` on screen once its cards have stopped gliding, by row.
    std::map<int, QRect> restingCells(const CardView& view) {
        std::map<int, QRect> cells;
        waitUntil(
            [&] {
                if (trace->moving(view.window, view.name)) return false;
                cells = trace->items(view.window, view.name);
                return !cells.empty();
            },
            kDeadline);
        return cells;
    }

    // The cards of `view` on screen: the program says where its cells are, and the pointer
    // visits each one, so the program says which clip's card it is and where it stands.
    std::map<qint64, Card> findCards(const CardView& view) {
        std::map<qint64, Card> cards;
        for (const auto& [row, cell] : restingCells(view)) {
            // Too little of it on screen to point at its card.
            if (cell.width() < 40 || cell.height() < 40) continue;
            if (std::optional<Card> card = hoverAt(cell.center(), view.window)) {
                card->cell = cell;
                cards[card->id] = *card;
            }
        }
        return cards;
    }

    // The card of `id` where it is now: the pointer goes to another card and comes back, so
    // the program says where it is.
    std::optional<Card> hoverCard(const std::map<qint64, Card>& cards, qint64 id) {
        const auto target = cards.find(id);
        if (target == cards.end()) return std::nullopt;
        for (const auto& [other, card] : cards) {
            if (other == id) continue;
            hoverAt(card.body(), card.window);
            break;
        }
        std::optional<Card> now = hoverAt(target->second.body(), target->second.window);
        if (!now || now->id != id) return std::nullopt;
        // A card that glides (the list changed, a favourite moved to the front) is written
        // again as it moves: it is where it stands once it has stopped.
        for (std::size_t seen = cardTraces().size();;) {
            if (!waitUntil([&] { return cardTraces().size() > seen; }, 400ms)) break;
            const std::vector<Card> traced = cardTraces();
            seen = traced.size();
            if (traced.back().id != id) return std::nullopt;
            now = traced.back();
        }
        now->cell = target->second.cell;
        return now;
    }

    // The card of `id` in `view`, hovered and wholly in view: the view is scrolled with the
    // wheel until it is.
    Card visibleCard(const CardView& view, qint64 id) {
        if (const auto known = known_.find(id); known != known_.end() && known->second.window == view.window &&
                                                 known->second.inView() && !trace->moving(view.window, view.name)) {
            // Where it was a moment ago, if nothing moved since.
            if (std::optional<Card> now = hoverCard(known_, id); now && now->rect == known->second.rect) return *now;
        }
        // Where a card not on screen lies is not known: towards the start (newer clips and
        // favourites) until the view goes no further, then towards the end.
        bool startReached = false;
        for (int attempt = 0; attempt < 16; ++attempt) {
            known_ = findCards(view);
            const auto card = known_.find(id);
            if (card != known_.end() && card->second.inView()) {
                if (std::optional<Card> now = hoverCard(known_, id); now && now->rect == card->second.rect) return *now;
                continue;  // it moved meanwhile
            }
            if (known_.empty()) continue;
            // Older clips lie to the right of the strip and below in the grid.
            const bool back = card != known_.end() ? card->second.rect.left() < card->second.cell.left() ||
                                                         card->second.rect.top() < card->second.cell.top()
                                                   : !startReached;
            const std::map<int, QRect> before = trace->items(view.window, view.name);
            // The wheel over the view: in the middle of its widest cell on screen.
            QRect widest;
            for (const auto& [other, seen] : known_) {
                if (seen.cell.width() * seen.cell.height() > widest.width() * widest.height()) widest = seen.cell;
            }
            test::pointAt(widest.center());
            runTool("xdotool", {"click", "--repeat", "3", "--delay", "30", back ? "4" : "5"});
            const bool moved = waitUntil([&] { return trace->items(view.window, view.name) != before; }, 2000ms);
            if (back && !moved) startReached = true;
        }
        std::string seen;
        for (const auto& [other, card] : known_) {
            seen += QStringLiteral("\n  clip %1 at %2,%3 %4x%5 in a cell at %6,%7 %8x%9")
                        .arg(other).arg(card.rect.x()).arg(card.rect.y()).arg(card.rect.width()).arg(card.rect.height())
                        .arg(card.cell.x()).arg(card.cell.y()).arg(card.cell.width()).arg(card.cell.height())
                        .toStdString();
        }
        ADD_FAILURE() << "the card of clip " << id << " never came into view in " << view.name.toStdString()
                      << "; the cards found:" << seen;
        return {};
    }

    // Clicks `opener` (a button or, with button 3, the card), waits for the card's menu and
    // gives its items.
    std::vector<MenuItem> openMenu(QPoint opener, int button = 1) {
        const qsizetype from = trace->mark();
        click(opener, button);
        std::vector<MenuItem> items;
        for (const test::TracedPart& action : trace->menuShown(from)) items.push_back({action.name, action.rect});
        return items;
    }
    static QStringList texts(const std::vector<MenuItem>& items) {
        QStringList out;
        for (const MenuItem& item : items) out << item.text;
        return out;
    }
    void choose(const std::vector<MenuItem>& items, const QString& text) {
        for (const MenuItem& item : items) {
            if (item.text == text) return click(item.rect.center());
        }
        ADD_FAILURE() << "no menu item " << text.toStdString() << " in " << texts(items).join(", ").toStdString();
    }

    void openGallery() {
        runTool("xdotool", {"key", "--clearmodifiers", "alt+super+v"});
        ASSERT_TRUE(waitUntil([] { return windowShown(kGallery); }, kDeadline)) << tovra->standardError().toStdString();
    }
    void closeQuickLook() {
        ASSERT_TRUE(waitUntil(quickLookShown, kDeadline)) << "Quick Look never opened";
        runTool("xdotool", {"key", "Escape"});
        ASSERT_TRUE(waitUntil([] { return !quickLookShown(); }, kDeadline)) << "Quick Look stayed open";
    }

    // The paste stack's "Paste All" where the program traces it in the gallery, once it is
    // drawn there whole: a capsule in the accent colour. `seen` tells what was found instead.
    std::optional<QPoint> pasteAllButton(std::string& seen) {
        std::optional<QRect> traced;
        for (const test::TracedPart& control : trace->controls("gallery")) {
            if (control.name == "Paste All") traced = control.rect;
        }
        if (!traced) {
            seen = "the gallery traces no \"Paste All\"";
            return std::nullopt;
        }
        const QImage shown = test::grabScreen(*traced);
        if (shown.size() != traced->size()) {
            seen = "the screen could not be read where \"Paste All\" is traced";
            return std::nullopt;
        }
        const auto accent = [&](int x, int y) {
            const QColor c = shown.pixelColor(x, y);
            return c.green() > 190 && c.red() > 140 && c.red() < 240 && c.blue() > 90 && c.blue() < 210 &&
                   c.green() > c.red() && c.red() > c.blue();
        };
        // Rows of the button with a long run of the accent colour (past its rounded ends and
        // between its symbol and text).
        int filled = 0;
        for (int y = 0; y < shown.height(); ++y) {
            int run = 0, longest = 0;
            for (int x = 0; x < shown.width(); ++x) longest = std::max(longest, run = accent(x, y) ? run + 1 : 0);
            if (longest >= 40) ++filled;
        }
        if (filled < std::min(6, shown.height())) {
            seen = QStringLiteral("\"Paste All\" is traced at %1,%2 %3x%4, but only %5 of its rows show the accent colour")
                       .arg(traced->x()).arg(traced->y()).arg(traced->width()).arg(traced->height()).arg(filled)
                       .toStdString();
            return std::nullopt;
        }
        return traced->center();
    }

    // Clicks the middle of a control the program traces in `panel`'s newest frame, once it is
    // drawn.
    void clickControl(const QString& panel, const QString& kind, const QString& name) {
        QRect found;
        ASSERT_TRUE(waitUntil(
            [&] {
                for (const test::TracedPart& control : trace->controls(panel)) {
                    if (control.kind == kind && control.name == name) found = control.rect;
                }
                return !found.isNull();
            },
            kDeadline))
            << "no " << kind.toStdString() << " " << name.toStdString();
        click(found.center());
    }

    std::unique_ptr<ChildProcess> tovra;
    std::optional<test::ProgramTrace> trace;  // of the running program
    std::unique_ptr<ChildProcess> editor;
    std::map<qint64, Card> known_;  // the cards last found
};

// Settings of a user who finished the first run and saw this release's notes.
const std::map<std::string, std::string> kOnboarded{{"didOnboard", "true"}, {"lastReleaseAcknowledged", "2.1.0"}};

TEST_F(CardsEndToEnd, EveryControlOfAGalleryCardActsOnTheClipUnderThePointer) {
    home.writeSettings(kOnboarded);
    startProgram();
    editor = startEditor();
    for (const char* text : {"alpha card", "bravo card", "charlie card", "delta card", "echo card"}) copy(text);
    const qint64 alpha = idOf("alpha card"), bravo = idOf("bravo card"), charlie = idOf("charlie card");
    const qint64 delta = idOf("delta card"), echo = idOf("echo card");
    ASSERT_TRUE(alpha && bravo && charlie && delta && echo);
    openGallery();

    // The hover bar's copy: the clip lands on the clipboard; nothing is pasted, the gallery stays.
    Card card = visibleCard(kGalleryStrip, bravo);
    click(card.copy());
    EXPECT_TRUE(waitUntil([] { return clipboard() == "bravo card"; }, kDeadline)) << clipboard().toStdString();
    EXPECT_EQ(toasts("Pasted"), 0) << "the copy button pasted";
    EXPECT_EQ(editorText(), QString());
    EXPECT_TRUE(windowShown(kGallery));

    // The favourite button.
    click(card.favorite());
    EXPECT_TRUE(waitUntil([&] { return pinned(bravo); }, kDeadline)) << "the star did not favourite the clip";
    EXPECT_FALSE(pinned(alpha) || pinned(charlie));
    EXPECT_EQ(toasts("Pasted"), 0) << "the star pasted";

    // "More actions": its menu opens on this card, and "Add to paste stack" takes this clip.
    card = visibleCard(kGalleryStrip, bravo);
    std::vector<MenuItem> menu = openMenu(card.more());
    EXPECT_EQ(texts(menu), (QStringList{"Quick Look", "Add to paste stack", "Delete"}));
    ASSERT_FALSE(menu.empty());
    EXPECT_LE((menu.front().rect.topLeft() - QPoint(card.rect.right() - 8 - 26, card.rect.top() + 8 + 26)).manhattanLength(), 12)
        << "the menu hangs below the button of the hovered card";
    choose(menu, "Add to paste stack");
    choose(openMenu(visibleCard(kGalleryStrip, alpha).more()), "Add to paste stack");
    EXPECT_EQ(toasts("Pasted"), 0);

    // "Quick Look" from "More actions".
    choose(openMenu(visibleCard(kGalleryStrip, charlie).more()), "Quick Look");
    closeQuickLook();
    ASSERT_TRUE(windowShown(kGallery));

    // "Delete" from "More actions" takes this clip only.
    choose(openMenu(visibleCard(kGalleryStrip, delta).more()), "Delete");
    EXPECT_TRUE(waitUntil([&] { return !stored(delta); }, kDeadline)) << "the clip under the pointer was not deleted";
    EXPECT_TRUE(stored(echo) && stored(charlie));

    // The context menu's items, on the card right-clicked.
    menu = openMenu(visibleCard(kGalleryStrip, charlie).body(), 3);
    EXPECT_EQ(texts(menu), (QStringList{"Quick Look", "Paste", "Copy", "Favorite", "Delete"}));
    choose(menu, "Copy");
    EXPECT_TRUE(waitUntil([] { return clipboard() == "charlie card"; }, kDeadline)) << clipboard().toStdString();
    choose(openMenu(visibleCard(kGalleryStrip, charlie).body(), 3), "Favorite");
    EXPECT_TRUE(waitUntil([&] { return pinned(charlie); }, kDeadline));
    choose(openMenu(visibleCard(kGalleryStrip, charlie).body(), 3), "Quick Look");
    closeQuickLook();
    choose(openMenu(visibleCard(kGalleryStrip, echo).body(), 3), "Delete");
    EXPECT_TRUE(waitUntil([&] { return !stored(echo); }, kDeadline));
    EXPECT_TRUE(stored(charlie));
    EXPECT_EQ(toasts("Pasted"), 0);
    EXPECT_EQ(editorText(), QString());

    // "Paste All": the stack, in the order it was built, into the editor, which kept the focus.
    std::optional<QPoint> pasteAll;
    std::string seen;
    ASSERT_TRUE(waitUntil([&] { return (pasteAll = pasteAllButton(seen)).has_value(); }, kDeadline))
        << "no stack tray: " << seen;
    click(*pasteAll);
    EXPECT_TRUE(waitUntil([] { return !windowShown(kGallery); }, kDeadline)) << "Paste All left the gallery open";
    EXPECT_TRUE(waitUntil([&] { return editorText() == "bravo cardalpha card"; }, kDeadline))
        << "the editor holds: " << editorText().toStdString();

    // A click on the card itself pastes it; so does the context menu's "Paste".
    openGallery();
    click(visibleCard(kGalleryStrip, alpha).body());
    EXPECT_TRUE(waitUntil([] { return !windowShown(kGallery); }, kDeadline));
    EXPECT_TRUE(waitUntil([&] { return editorText() == "bravo cardalpha cardalpha card"; }, kDeadline))
        << "the editor holds: " << editorText().toStdString();
    openGallery();
    choose(openMenu(visibleCard(kGalleryStrip, charlie).body(), 3), "Paste");
    EXPECT_TRUE(waitUntil([&] { return editorText() == "bravo cardalpha cardalpha cardcharlie card"; }, kDeadline))
        << "the editor holds: " << editorText().toStdString();
}

// The library's grid over the demonstration vault the program fills when it starts with
// --demo (its keys live only in the program, so what happened is read from the screen, the
// clipboard and the other program's field). The samples are stored in a fixed order.
TEST_F(CardsEndToEnd, EveryControlOfALibraryGridCardActsOnTheClipUnderThePointer) {
    constexpr qint64 privacy = 4, email = 5, colour = 6, video = 7, code = 8;  // the sample clips' ids
    const QByteArray codeText = "QFuture<SymmetricKey> unlock(QStringView reason);";
    std::map<std::string, std::string> settings = kOnboarded;
    settings["libraryViewMode"] = "grid";
    home.writeSettings(settings);
    editor = startEditor();
    launch({"--demo", "--library"});
    ASSERT_TRUE(waitUntil([] { return windowShown(kLibrary); }, kDeadline)) << tovra->standardError().toStdString();
    const auto shown = [&](qint64 id) { return findCards(kLibraryGrid).contains(id); };
    ASSERT_TRUE(waitUntil([&] { return shown(code); }, kDeadline)) << "no cards in the grid";

    // The hover bar: copy, then favourite (the card's menu then offers "Unfavorite").
    Card card = visibleCard(kLibraryGrid, email);
    click(card.copy());
    EXPECT_TRUE(waitUntil([] { return clipboard() == "hello@example.com"; }, kDeadline)) << clipboard().toStdString();
    EXPECT_EQ(toasts("Pasted"), 0) << "the copy button pasted";
    click(card.favorite());
    std::vector<MenuItem> menu;
    EXPECT_TRUE(waitUntil(
        [&] {
            menu = openMenu(visibleCard(kLibraryGrid, email).body(), 3);
            runTool("xdotool", {"key", "Escape"});
            return texts(menu).contains("Unfavorite");
        },
        kDeadline))
        << "the star did not favourite the clip: " << texts(menu).join(", ").toStdString();
    EXPECT_EQ(toasts("Pasted"), 0) << "the star pasted";

    // "More actions": no paste stack here; "Quick Look" and "Delete" act on this card.
    menu = openMenu(visibleCard(kLibraryGrid, privacy).more());
    EXPECT_EQ(texts(menu), (QStringList{"Quick Look", "Delete"}));
    choose(menu, "Quick Look");
    closeQuickLook();
    choose(openMenu(visibleCard(kLibraryGrid, colour).more()), "Delete");
    EXPECT_TRUE(waitUntil([&] { return !shown(colour); }, kDeadline)) << "the clip under the pointer was not deleted";
    EXPECT_TRUE(shown(email) && shown(video) && shown(code));

    // The context menu, on the card right-clicked (the code sample is the pinned one).
    menu = openMenu(visibleCard(kLibraryGrid, code).body(), 3);
    ASSERT_GE(menu.size(), 5u);
    EXPECT_EQ(texts(menu).mid(0, 4), (QStringList{"Quick Look", "Paste", "Copy", "Unfavorite"}));
    EXPECT_EQ(menu.back().text, "Delete");
    choose(menu, "Copy");
    EXPECT_TRUE(waitUntil([&] { return clipboard() == codeText; }, kDeadline)) << clipboard().toStdString();
    choose(openMenu(visibleCard(kLibraryGrid, code).body(), 3), "Unfavorite");
    EXPECT_TRUE(waitUntil(
        [&] {
            menu = openMenu(visibleCard(kLibraryGrid, code).body(), 3);
            runTool("xdotool", {"key", "Escape"});
            return texts(menu).contains("Favorite");
        },
        kDeadline))
        << texts(menu).join(", ").toStdString();
    choose(openMenu(visibleCard(kLibraryGrid, code).body(), 3), "Quick Look");
    closeQuickLook();
    choose(openMenu(visibleCard(kLibraryGrid, video).body(), 3), "Delete");
    EXPECT_TRUE(waitUntil([&] { return !shown(video); }, kDeadline));
    EXPECT_TRUE(shown(code) && shown(email));
    EXPECT_EQ(toasts("Pasted"), 0);

    // "Paste" and a click on the card paste the clip under the pointer into the editor.
    choose(openMenu(visibleCard(kLibraryGrid, email).body(), 3), "Paste");
    EXPECT_TRUE(waitUntil([&] { return editorText() == "hello@example.com"; }, kDeadline))
        << "the editor holds: " << editorText().toStdString() << "\n" << tovra->standardOutput().toStdString();
    ASSERT_TRUE(waitUntil([] { return windowShown(kLibrary); }, kDeadline));
    click(visibleCard(kLibraryGrid, code).body());
    EXPECT_TRUE(waitUntil([&] { return editorText() == "hello@example.com" + codeText; }, kDeadline))
        << "the editor holds: " << editorText().toStdString();
}

// The widgets dashboard's favourites are cards too: each of their controls acts on the
// favourite under the pointer.
TEST_F(CardsEndToEnd, EveryControlOfAWidgetsFavouriteCardActsOnTheClipUnderThePointer) {
    home.writeSettings(kOnboarded);
    startProgram();
    editor = startEditor();
    for (const char* text : {"kilo favourite", "lima favourite", "mike favourite"}) copy(text);
    const qint64 kilo = idOf("kilo favourite"), lima = idOf("lima favourite"), mike = idOf("mike favourite");
    ASSERT_TRUE(kilo && lima && mike);
    openGallery();
    for (const qint64 id : {kilo, lima, mike}) {
        click(visibleCard(kGalleryStrip, id).favorite());
        ASSERT_TRUE(waitUntil([&] { return pinned(id); }, kDeadline));
    }
    clickControl("gallery", "GalleryPillButton", "Widgets");
    known_.clear();
    ASSERT_TRUE(waitUntil([&] { return findCards(kFavorites).size() == 3; }, kDeadline)) << "the favourites";

    // Copy puts the clip on the clipboard; nothing is pasted.
    click(visibleCard(kFavorites, lima).copy());
    EXPECT_TRUE(waitUntil([] { return clipboard() == "lima favourite"; }, kDeadline)) << clipboard().toStdString();
    EXPECT_EQ(toasts("Pasted"), 0) << "the copy button pasted";

    // "More actions" offers no paste stack here; its "Quick Look" opens on this card.
    std::vector<MenuItem> menu = openMenu(visibleCard(kFavorites, kilo).more());
    EXPECT_EQ(texts(menu), (QStringList{"Quick Look", "Delete"}));
    choose(menu, "Quick Look");
    closeQuickLook();

    // The context menu's "Copy", on the card right-clicked.
    menu = openMenu(visibleCard(kFavorites, mike).body(), 3);
    EXPECT_TRUE(texts(menu).contains("Unfavorite")) << texts(menu).join(", ").toStdString();
    choose(menu, "Copy");
    EXPECT_TRUE(waitUntil([] { return clipboard() == "mike favourite"; }, kDeadline)) << clipboard().toStdString();

    // The star takes this favourite out of the favourites, and only it.
    click(visibleCard(kFavorites, lima).favorite());
    EXPECT_TRUE(waitUntil([&] { return !pinned(lima); }, kDeadline)) << "the star left the clip a favourite";
    EXPECT_TRUE(pinned(kilo) && pinned(mike));

    // "Delete" from "More actions" takes this clip only.
    choose(openMenu(visibleCard(kFavorites, kilo).more()), "Delete");
    EXPECT_TRUE(waitUntil([&] { return !stored(kilo); }, kDeadline)) << "the favourite under the pointer was not deleted";
    EXPECT_TRUE(stored(mike) && stored(lima));
    EXPECT_EQ(toasts("Pasted"), 0);
    EXPECT_EQ(editorText(), QString());

    // A click on the card pastes it into the other program.
    known_.clear();
    click(visibleCard(kFavorites, mike).body());
    EXPECT_TRUE(waitUntil([] { return !windowShown(kGallery); }, kDeadline));
    EXPECT_TRUE(waitUntil([&] { return editorText() == "mike favourite"; }, kDeadline))
        << "the editor holds: " << editorText().toStdString();
}

// Starring a grid card moves it towards the front; the pointer stays where it was, and the
// card hovered once the cards rest is the one under it, not the starred one far away.
TEST_F(CardsEndToEnd, AfterStarringAGridCardTheHoverFollowsTheCardUnderThePointer) {
    constexpr qint64 email = 5;  // the sample clip's id (see above)
    std::map<std::string, std::string> settings = kOnboarded;
    settings["libraryViewMode"] = "grid";
    home.writeSettings(settings);
    launch({"--demo", "--library"});
    ASSERT_TRUE(waitUntil([] { return windowShown(kLibrary); }, kDeadline)) << tovra->standardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return findCards(kLibraryGrid).contains(email); }, kDeadline)) << "no cards in the grid";
    const Card card = visibleCard(kLibraryGrid, email);
    const QPoint star = card.favorite();
    click(star);
    // The pointer stays on the star's place while the grid reloads and its cards glide.
    std::optional<Card> hovered;
    EXPECT_TRUE(waitUntil(
        [&] {
            if (trace->moving(kLibrary, QStringLiteral("LibraryGrid"))) return false;
            const std::vector<Card> cards = cardTraces();
            hovered = cards.empty() ? std::nullopt : std::optional<Card>(cards.back());
            return hovered && hovered->id != email && hovered->rect.contains(star);
        },
        kDeadline))
        << "the hover stayed on the starred card: the last hovered card is clip " << (hovered ? hovered->id : 0);
}

// With the paste stack's tray in, the gallery is taller by the tray's room: its strip keeps the
// room of a whole card and its margins, and the gallery stays on the screen.
TEST_F(CardsEndToEnd, WithTheStackTrayInTheGalleryStripKeepsRoomForWholeCards) {
    home.writeSettings(kOnboarded);
    startProgram();
    for (const char* text : {"first card", "second card", "third card"}) copy(text);
    openGallery();
    const std::map<int, QRect> without = restingCells(kGalleryStrip);
    ASSERT_FALSE(without.empty());
    const int room = without.begin()->second.height();
    EXPECT_GE(room, 196 + 2 * 16) << "a card and its margins";
    const QRect before = test::visibleWindows(kGallery).front().geometry;

    choose(openMenu(visibleCard(kGalleryStrip, idOf("third card")).more()), "Add to paste stack");
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::vector<test::FoundWindow> shown = test::visibleWindows(kGallery);
            return !shown.empty() && shown.front().geometry.height() > before.height();
        },
        kDeadline))
        << "the gallery did not grow by the tray";
    const std::map<int, QRect> with = restingCells(kGalleryStrip);
    ASSERT_FALSE(with.empty());
    EXPECT_EQ(with.begin()->second.height(), room) << "the tray squeezed the strip";
    const QStringList size = QString::fromLatin1(runTool("xdotool", {"getdisplaygeometry"})).trimmed().split(' ');
    EXPECT_TRUE(QRect(0, 0, size.value(0).toInt(), size.value(1).toInt())
                    .contains(test::visibleWindows(kGallery).front().geometry));
}

}  // namespace
}  // namespace tovra
