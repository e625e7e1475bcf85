// The real program's gallery, widgets dashboard and pinned shelf under a real pointer: every
// control of theirs is clicked once with xdotool, where the program says it is drawn (its
// control trace), and what the user gets is checked: the text that lands in another program's
// field, the clipboard (xclip), the program's toasts and the rows the gallery shows. Every wait
// is for a condition with a deadline; the program, the field and the clipboard owners are
// killed when the test ends.
#include <gtest/gtest.h>

#include <QPoint>
#include <QRect>

#include <functional>
#include <optional>
#include <vector>

#include "tests/app_e2e/ProgramSession.h"
#include "tests/app_e2e/ProgramWindows.h"

namespace tovra {
namespace {

using test::runTool;
using test::waitUntil;
using test::windowShown;

using test::kGallery;
using test::kLauncher;
const QString kShelf = QStringLiteral("Tovra Pinned Shelf");

// One control as the program traced it: its class as the kind, where it is drawn, its name.
using Control = test::TracedPart;

class GalleryEndToEnd : public test::ProgramSession {
protected:
    void startWithClips() {
        startProgram();
        startEditor();
        for (const char* text : {"alpha note", "#3366cc", "beta words"}) copy(text);
    }

    // The controls of the newest frame the program traced for `panel` ("gallery", "shelf").
    std::vector<Control> controls(const QString& panel) { return trace->controls(panel); }
    std::optional<Control> control(const QString& panel, const QString& kind, const QString& name) {
        for (const Control& c : controls(panel))
            if (c.kind == kind && c.name == name) return c;
        return std::nullopt;
    }
    // The names of the rows a list view of `kind` shows now, in order.
    std::vector<QString> rows(const QString& panel, const QString& kind) {
        std::vector<QString> names;
        for (const Control& c : controls(panel))
            if (c.kind == kind) names.push_back(c.name);
        return names;
    }
    bool showsRows(const QString& panel, const QString& kind, const std::vector<QString>& expected) {
        return waitUntil([&] { return rows(panel, kind) == expected; }, kDeadline);
    }

    // Moves the pointer to `at` and presses `button` there.
    static void clickAt(const QPoint& at, int button = 1) { test::clickAt(at, button); }
    // Clicks the middle of the control once the program draws it at rest.
    void click(const QString& panel, const QString& kind, const QString& name, int button = 1) {
        std::optional<Control> found;
        ASSERT_TRUE(waitUntil([&] { return (found = control(panel, kind, name)).has_value(); }, kDeadline))
            << "no " << kind.toStdString() << " \"" << name.toStdString() << "\" in " << panel.toStdString() << ": "
            << tovra->standardError().right(3000).toStdString();
        clickAt(found->rect.center(), button);
    }

    void openGallery() {
        xdotool({"key", "--clearmodifiers", "alt+super+v"});
        ASSERT_TRUE(waitUntil([] { return windowShown(kGallery); }, kDeadline)) << tovra->standardError().toStdString();
    }
    // The gallery's search takes the typing (it holds the keyboard once it shows).
    void typeIntoGallery(const QString& text) {
        ASSERT_TRUE(waitUntil([&] { return control("gallery", "QLineEdit", QStringLiteral("Search\u2026")).has_value(); },
                              kDeadline));
        xdotool({"type", "--delay", "30", text});
    }

    // Pins the newest `count` clips with the launcher's Ctrl+P, row after row.
    void pinNewest(int count) {
        const qsizetype opened = trace->mark();
        xdotool({"key", "--clearmodifiers", "shift+super+v"});
        ASSERT_TRUE(waitUntil([] { return windowShown(kLauncher); }, kDeadline)) << tovra->standardError().toStdString();
        ASSERT_TRUE(trace->waitForLine("launcher", [](const test::TraceLine& line) { return line.rest.startsWith("keyboard "); },
                                       opened))
            << "the launcher never held the keyboard";
        // Its list has answered (the trace names only the number of rows).
        ASSERT_TRUE(trace->waitForLine("launcher", [](const test::TraceLine& line) {
            return line.words().value(0) == "list" && line.value("rows").toInt() > 0 && line.value("chars") == "0";
        })) << "the launcher listed no clips";
        for (int row = 0; row < count; ++row) {
            if (row > 0) xdotool({"key", "Down"});
            xdotool({"key", "ctrl+p"});
        }
        xdotool({"key", "Escape"});
        ASSERT_TRUE(waitUntil([] { return !windowShown(kLauncher); }, kDeadline));
    }

    QByteArray clipboard() { return runTool("xclip", {"-o", "-selection", "clipboard"}); }
    // Waits for the editor's field to hold exactly `text`.
    bool editorHolds(const QString& text) {
        const bool held = editor->waitForLine([&](const QString& line) { return line == "text " + text; });
        if (!held) ADD_FAILURE() << "the field: " << editor->standardOutput().toStdString();
        return held;
    }
    // Turns the wheel over `at` (downwards) until `shown` holds, a notch at a time.
    bool scrollUntil(const QPoint& at, const std::function<bool()>& shown) {
        test::pointAt(at);
        return waitUntil(
            [&] {
                if (shown()) return true;
                xdotool({"click", "5"});
                return waitUntil(shown, std::chrono::milliseconds(600));
            },
            kDeadline);
    }
    qsizetype toasts(const QByteArray& text) { return tovra->standardOutput().count("toast: " + text); }
};

const QString kStrip = QStringLiteral("GalleryStrip");
const QString kPill = QStringLiteral("GalleryPillButton");
const QString kCircle = QStringLiteral("GalleryCircleButton");
const QString kTrayButton = QStringLiteral("QAbstractButton");  // the tray's painted buttons

TEST_F(GalleryEndToEnd, TheHeaderThePillsAndACardEachDoWhatTheySay) {
    startWithClips();
    pinNewest(1);  // "beta words"
    openGallery();
    const std::vector<QString> all{"beta words", "#3366cc", "alpha note"};
    ASSERT_TRUE(showsRows("gallery", kStrip, all)) << tovra->standardError().right(2000).toStdString();

    // The search: a click on the field, typing narrows, the clear button brings all back.
    click("gallery", "QLineEdit", QStringLiteral("Search\u2026"));
    typeIntoGallery("alpha");
    EXPECT_TRUE(showsRows("gallery", kStrip, {"alpha note"}));
    click("gallery", "QAbstractButton", "Clear search");
    EXPECT_TRUE(showsRows("gallery", kStrip, all));

    // Favourites only, and back.
    click("gallery", kCircle, "Favorites only");
    EXPECT_TRUE(showsRows("gallery", kStrip, {"beta words"}));
    click("gallery", kCircle, "Favorites only");
    EXPECT_TRUE(showsRows("gallery", kStrip, all));

    // The pills choose what the strip shows.
    click("gallery", kPill, "Colors");
    EXPECT_TRUE(showsRows("gallery", kStrip, {"#3366cc"}));
    click("gallery", kPill, "Text");
    EXPECT_TRUE(showsRows("gallery", kStrip, {"beta words", "alpha note"}));
    click("gallery", kPill, "History");
    EXPECT_TRUE(showsRows("gallery", kStrip, all));

    // A new collection by its button and name field; its pill's menu deletes it.
    click("gallery", kCircle, "New collection");
    ASSERT_TRUE(waitUntil([&] { return control("gallery", "QLineEdit", "Name").has_value(); }, kDeadline));
    xdotool({"type", "--delay", "30", "Work"});
    xdotool({"key", "Return"});
    ASSERT_TRUE(waitUntil([&] { return control("gallery", kPill, "Work").has_value(); }, kDeadline));
    click("gallery", kPill, "Work", 3);
    xdotool({"key", "--delay", "80", "Down", "Return"});
    EXPECT_TRUE(waitUntil([&] { return !control("gallery", kPill, "Work"); }, kDeadline)) << "Delete Collection";
    ASSERT_TRUE(windowShown(kGallery));

    // A click on a card closes the gallery and pastes that clip into the field.
    click("gallery", kStrip, "#3366cc");
    EXPECT_TRUE(editorHolds("#3366cc")) << tovra->standardOutput().toStdString();
    EXPECT_TRUE(waitUntil([] { return !windowShown(kGallery); }, kDeadline));

    // The capture button hides the gallery for the screenshot tool (scrot waits for a
    // rectangle to be dragged), stores the picture and shows the gallery again with it.
    openGallery();
    ASSERT_TRUE(showsRows("gallery", kStrip, all));
    const qsizetype saved = toasts("Screenshot saved");
    click("gallery", kCircle, "Capture screenshot");
    ASSERT_TRUE(waitUntil([] { return !windowShown(kGallery); }, kDeadline)) << "hidden for the capture";
    ASSERT_TRUE(waitUntil(
        [&] {
            xdotool({"mousemove", "--sync", "200", "400", "mousedown", "1", "mousemove", "--sync", "320", "480",
                     "mouseup", "1"});
            return waitUntil([&] { return toasts("Screenshot saved") > saved; }, std::chrono::milliseconds(1000));
        },
        kDeadline))
        << tovra->standardOutput().toStdString();
    EXPECT_TRUE(waitUntil([] { return windowShown(kGallery); }, kDeadline)) << "back after the capture";
    EXPECT_TRUE(waitUntil([&] { return rows("gallery", kStrip).size() == all.size() + 1; }, kDeadline))
        << "the screenshot's card";

    // The close button.
    click("gallery", kCircle, "Close");
    EXPECT_TRUE(waitUntil([] { return !windowShown(kGallery); }, kDeadline));
    EXPECT_FALSE(tovra->finished());
}

TEST_F(GalleryEndToEnd, TheWidgetsDashboardsChipsTilesAndFavouritesActOnTheOnePointedAt) {
    startWithClips();
    copy("#ee8800");
    pinNewest(2);  // "#ee8800" and "beta words"
    openGallery();
    click("gallery", kPill, "Widgets");
    ASSERT_TRUE(showsRows("gallery", "QListView", {"Paste #ee8800", "Paste beta words"})) << "the favourites";
    // The palette and the type tiles are further down: the wheel over the dashboard's margin.
    const QRect favourite = control("gallery", "QListView", "Paste #ee8800")->rect;
    const QString chip = QStringLiteral("PaletteStrip");  // its painted chips, by their help text
    ASSERT_TRUE(scrollUntil(favourite.topLeft() + QPoint(-8, 20), [&] {
        return control("gallery", chip, QStringLiteral("#3366CC \u2014 click to copy")).has_value() &&
               control("gallery", "TypeTile", "Colors").has_value();
    })) << tovra->standardError().right(3000).toStdString();

    // A swatch chip copies its own clip's text (not its hex) and the gallery stays.
    const qsizetype copied = toasts("Copied");
    click("gallery", chip, QStringLiteral("#3366CC \u2014 click to copy"));
    EXPECT_TRUE(waitUntil([&] { return toasts("Copied") > copied; }, kDeadline));
    EXPECT_TRUE(waitUntil([&] { return clipboard() == "#3366cc"; }, kDeadline)) << clipboard().toStdString();
    click("gallery", chip, QStringLiteral("#EE8800 \u2014 click to copy"));
    EXPECT_TRUE(waitUntil([&] { return clipboard() == "#ee8800"; }, kDeadline)) << clipboard().toStdString();
    EXPECT_TRUE(windowShown(kGallery));

    // A type tile switches the gallery to its category's strip.
    click("gallery", "TypeTile", "Colors");
    EXPECT_TRUE(showsRows("gallery", kStrip, {"#ee8800", "#3366cc"}));
    EXPECT_FALSE(control("gallery", chip, QStringLiteral("#3366CC \u2014 click to copy"))) << "the dashboard is gone";

    // A favourite card closes the gallery and pastes that favourite (the dashboard starts at
    // its top again).
    click("gallery", kPill, "Widgets");
    click("gallery", "QListView", "Paste beta words");
    EXPECT_TRUE(editorHolds("beta words")) << tovra->standardOutput().toStdString();
    EXPECT_TRUE(waitUntil([] { return !windowShown(kGallery); }, kDeadline));
}

// "Add to paste stack" is in a card's "…" menu: its button sits at the card's top right.
QPoint moreButton(const QRect& item) {
    const int cardLeft = item.left() + 8, cardTop = item.top() + (item.height() - 196) / 2;
    return {cardLeft + 232 - 8 - 13, cardTop + 8 + 13};
}

TEST_F(GalleryEndToEnd, TheStackTraysChipsClearAndPasteAllActOnTheStackedClips) {
    startWithClips();
    openGallery();
    ASSERT_TRUE(showsRows("gallery", kStrip, {"beta words", "#3366cc", "alpha note"}));
    const auto stack = [&](const QString& name) {
        std::optional<Control> card;
        ASSERT_TRUE(waitUntil([&] { return (card = control("gallery", kStrip, name)).has_value(); }, kDeadline));
        const QPoint more = moreButton(card->rect);
        test::pointAt(more + QPoint(-40, 40));
        clickAt(more);
        // The menu: Quick Look, Add to paste stack, Delete.
        xdotool({"key", "--delay", "80", "Down", "Down", "Return"});
        ASSERT_TRUE(waitUntil([&] { return control("gallery", kTrayButton, "Remove " + name).has_value(); }, kDeadline))
            << name.toStdString() << " never joined the stack";
    };
    stack("alpha note");
    stack("#3366cc");
    EXPECT_TRUE(windowShown(kGallery));

    // A chip's remove button takes out only its clip; "Clear" empties the stack, the gallery stays.
    click("gallery", kTrayButton, "Remove alpha note");
    // The trace settles on the tray as it is once the chips were laid out again.
    EXPECT_TRUE(waitUntil([&] {
        return !control("gallery", kTrayButton, "Remove alpha note") && control("gallery", kTrayButton, "Remove #3366cc");
    }, kDeadline));
    click("gallery", kTrayButton, "Clear");
    EXPECT_TRUE(waitUntil([&] { return !control("gallery", kTrayButton, "Paste All"); }, kDeadline));
    EXPECT_TRUE(windowShown(kGallery));

    // Deleted through its card's menu, a stacked clip leaves the stack with its chip.
    stack("beta words");
    stack("#3366cc");
    stack("alpha note");
    click("gallery", kStrip, "#3366cc", 3);
    xdotool({"key", "--delay", "80", "Up", "Return"});  // the menu's last item: Delete
    EXPECT_TRUE(waitUntil([&] { return !control("gallery", kTrayButton, "Remove #3366cc"); }, kDeadline));
    EXPECT_TRUE(showsRows("gallery", kStrip, {"beta words", "alpha note"}));

    // "Paste All" closes the gallery and pastes the chips' clips in stack order.
    click("gallery", kTrayButton, "Paste All");
    EXPECT_TRUE(editorHolds("beta wordsalpha note")) << tovra->standardOutput().toStdString();
    EXPECT_TRUE(waitUntil([] { return !windowShown(kGallery); }, kDeadline));
    EXPECT_TRUE(waitUntil([&] { return toasts("Pasted 2 clips") == 1; }, kDeadline)) << tovra->standardOutput().toStdString();
}

TEST_F(GalleryEndToEnd, AShelfTilePastesItsClipAndTheShelfStaysUntilItsCloseButton) {
    startWithClips();
    pinNewest(2);  // "beta words" and "#3366cc"
    xdotool({"key", "--clearmodifiers", "alt+super+s"});
    ASSERT_TRUE(waitUntil([] { return windowShown(kShelf); }, kDeadline)) << tovra->standardError().toStdString();
    const QString tiles = QStringLiteral("FloatingShelfList");
    ASSERT_TRUE(showsRows("shelf", tiles, {"Paste beta words", "Paste #3366cc"}))
        << tovra->standardError().right(2000).toStdString();
    EXPECT_TRUE(editorHasFocus()) << "the shelf took the X focus";

    click("shelf", tiles, "Paste #3366cc");
    EXPECT_TRUE(editorHolds("#3366cc")) << tovra->standardOutput().toStdString();
    EXPECT_TRUE(waitUntil([&] { return clipboard() == "#3366cc"; }, kDeadline));
    click("shelf", tiles, "Paste beta words");
    EXPECT_TRUE(editorHolds("#3366ccbeta words")) << tovra->standardOutput().toStdString();
    EXPECT_TRUE(windowShown(kShelf)) << "a tile's paste leaves the shelf up";

    click("shelf", "QToolButton", "Close pinned shelf");
    EXPECT_TRUE(waitUntil([] { return !windowShown(kShelf); }, kDeadline));
    EXPECT_FALSE(tovra->finished());
}

}  // namespace
}  // namespace tovra
