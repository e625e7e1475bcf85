/*
 * Checks the popover's text and layout decisions as plain values: search keys, empty messages,
 * category pills, filtering, header, locked text, footer and reload tokens. Each test hands small
 * inputs to a MenuPresenter function and compares the result, without a window or a controller.
 * Apart from ReloadTokens, whose answers depend on the calls made before, every result here is
 * checked from the arguments alone. Order matters as much as wording, since pills and footer items
 * are compared by position.
 */
#include <gtest/gtest.h>

#include "ui/chrome/LockedView.h"
#include "ui/popover/MenuPresenter.h"

namespace tovra {
namespace {

using namespace MenuPresenter;

// Takes an id, unlike kind alone, so that filter results can name exactly which clips were kept,
// even when two share a kind.
Clip clipOf(std::int64_t id, ClipKind kind) {
    Clip clip;
    clip.id = id;
    clip.kind = kind;
    return clip;
}

// The key is the text, a bar, then the category's name or "all". Spaces are not trimmed, so " ab "
// and "ab" get different keys, and a bar inside the text is left as it is: "a|b" with screenshots
// gives "a|b|screenshots".
TEST(MenuPresenterTest, SearchKeyKeepsTheTextAsTypedAndNamesTheCategory) {
    const struct {
        QString text;
        std::optional<SmartCategory> category;
        QString key;
    } cases[] = {
        {"", std::nullopt, "|all"},
        {"", SmartCategory::links, "|links"},
        {" ab ", std::nullopt, " ab |all"},
        {"a|b", SmartCategory::screenshots, "a|b|screenshots"},
    };
    for (const auto& c : cases) EXPECT_EQ(searchKey(c.text, c.category), c.key) << c.key.toStdString();
}

// Any non-empty text decides the message, even three spaces, and the category is then ignored: "x"
// within code still reads as no matches for "x". With empty text the category is named, and
// without either the general hint appears.
TEST(MenuPresenterTest, EmptyMessagesPreferTheSearchThenTheCategory) {
    const struct {
        QString text;
        std::optional<SmartCategory> category;
        QString message;
        QString symbol;
    } cases[] = {
        {"", std::nullopt, "Nothing captured yet \u2014 copy something", "tray"},
        {"invoice", std::nullopt, "No matches for \u201Cinvoice\u201D", "magnifyingglass"},
        {"   ", std::nullopt, "No matches for \u201C   \u201D", "magnifyingglass"},
        {"x", SmartCategory::code, "No matches for \u201Cx\u201D", "magnifyingglass"},
        {"", SmartCategory::text, "No text yet", "tray"},
        {"", SmartCategory::links, "No links yet", "tray"},
        {"", SmartCategory::emails, "No emails yet", "tray"},
        {"", SmartCategory::colors, "No colors yet", "tray"},
        {"", SmartCategory::images, "No images yet", "tray"},
        {"", SmartCategory::videos, "No videos yet", "tray"},
        {"", SmartCategory::code, "No code yet", "tray"},
        {"", SmartCategory::screenshots, "No screenshots yet", "tray"},
        {"", SmartCategory::files, "No files yet", "tray"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(emptyMessage(c.text, c.category), c.message);
        // The symbol takes the text only, so choosing a category never changes it: the tray stays
        // until something is typed.
        EXPECT_EQ(emptySymbol(c.text), c.symbol) << c.message.toStdString();
    }
}

// Zero takes the plural, and large counts are written without a thousands separator.
TEST(MenuPresenterTest, ClipCountIsSingularOnlyForOne) {
    EXPECT_EQ(clipCount(0), "0 clips");
    EXPECT_EQ(clipCount(1), "1 clip");
    EXPECT_EQ(clipCount(2), "2 clips");
    EXPECT_EQ(clipCount(25), "25 clips");
    EXPECT_EQ(clipCount(1000), "1000 clips");
}

TEST(MenuPresenterTest, PillsNameThePresentCategoriesInTheirOwnOrder) {
    EXPECT_TRUE(pills({}, std::nullopt).empty()) << "no pills row at all, not even All";
    EXPECT_TRUE(pills({}, SmartCategory::code).empty()) << "the selection may outlive its clips";

    // The clips are deliberately out of pill order and hold svg twice. Four clips fall into three
    // categories, and with All in front that makes four pills: Text comes first although its clip
    // is third, and Images appears once.
    const std::vector<Clip> recent{clipOf(1, ClipKind::svg), clipOf(2, ClipKind::code), clipOf(3, ClipKind::richText),
                                   clipOf(4, ClipKind::svg)};
    const auto all = pills(recent, std::nullopt);
    ASSERT_EQ(all.size(), 4u);
    // All carries no category and is on exactly when nothing is selected, as the next calls
    // confirm.
    EXPECT_EQ(all[0], (Pill{std::nullopt, "all", "All", true}));
    EXPECT_EQ(all[1], (Pill{SmartCategory::text, "text", "Text", false})) << "rich text is listed under Text";
    EXPECT_EQ(all[2], (Pill{SmartCategory::images, "images", "Images", false})) << "svg is listed under Images";
    EXPECT_EQ(all[3], (Pill{SmartCategory::code, "code", "Code", false}));

    const auto images = pills(recent, SmartCategory::images);
    EXPECT_FALSE(images[0].on);
    EXPECT_TRUE(images[2].on);
    // The selected category vanished from the recent clips: no pill is on.
    const auto gone = pills(recent, SmartCategory::screenshots);
    // The loop includes All, which must not light up as a fallback: the selection is still
    // screenshots, although no pill stands for it.
    for (const Pill& pill : gone) EXPECT_FALSE(pill.on) << pill.title.toStdString();
}

TEST(MenuPresenterTest, FilterKeepsTheCategorysKindsInOrder) {
    const std::vector<Clip> clips{clipOf(1, ClipKind::text), clipOf(2, ClipKind::svg), clipOf(3, ClipKind::richText),
                                  clipOf(4, ClipKind::image), clipOf(5, ClipKind::code)};
    // Comparing ids shows both which clips remain and in what order.
    const auto idsOf = [](const std::vector<Clip>& list) {
        std::vector<std::int64_t> out;
        for (const Clip& c : list) out.push_back(c.id);
        return out;
    };
    EXPECT_EQ(idsOf(filtered(clips, std::nullopt)), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
    // A category can cover several kinds: Text keeps plain and rich text (1 and 3), Images keeps
    // svg and image (2 and 4), each in the order of the input.
    EXPECT_EQ(idsOf(filtered(clips, SmartCategory::text)), (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(idsOf(filtered(clips, SmartCategory::images)), (std::vector<std::int64_t>{2, 4}));
    EXPECT_TRUE(filtered(clips, SmartCategory::files).empty());
}

// The button describes what a click would do, not the current state, so while capturing it shows
// the pause symbol and while paused the play symbol. When locked, only the hidden status is
// checked.
TEST(MenuPresenterTest, HeaderFollowsCaptureAndLock) {
    EXPECT_EQ(header(true, true), (Header{true, true, "Capturing", "pause.fill", "Pause capture"}));
    EXPECT_EQ(header(true, false), (Header{true, false, "Paused", "play.fill", "Resume capture"}));
    EXPECT_FALSE(header(false, false).showsStatus);
}

// Any non-empty status replaces the hint and sets the error flag, whatever its wording; even a
// failed transform, which has nothing to do with unlocking, counts.
TEST(MenuPresenterTest, LockedTextShowsAnyStatusAsAnError) {
    EXPECT_EQ(lockedText(""), (LockedText{"Vault locked", "Unlock to see your encrypted history.", false}));
    EXPECT_EQ(lockedText("Unlock failed: denied"), (LockedText{"Vault locked", "Unlock failed: denied", true}));
    EXPECT_EQ(lockedText("Transform failed"), (LockedText{"Vault locked", "Transform failed", true}));
}

TEST(MenuPresenterTest, FooterItemsUnlockedAndLocked) {
    using Type = FooterItem::Type;
    // Reduces items to type and action, so the whole arrangement is compared at once; symbols and
    // tooltips are then checked by index, which relies on this order.
    const auto shape = [](const std::vector<FooterItem>& items) {
        std::vector<std::pair<Type, std::optional<FooterAction>>> out;
        for (const auto& item : items) out.emplace_back(item.type, item.action);
        return out;
    };
    const FooterKeys keys{"Alt+Super+V", "Alt+Super+S"};
    const auto unlocked = footer(true, 1, keys);
    EXPECT_EQ(shape(unlocked), (std::vector<std::pair<Type, std::optional<FooterAction>>>{
                                   {Type::link, FooterAction::gallery},
                                   {Type::link, FooterAction::library},
                                   {Type::link, FooterAction::pin},
                                   {Type::spacer, std::nullopt},
                                   {Type::count, std::nullopt},
                                   {Type::icon, FooterAction::lock},
                                   {Type::icon, FooterAction::settings},
                                   {Type::icon, FooterAction::quit},
                               }));
    EXPECT_EQ(unlocked[0].symbol, "rectangle.grid.2x2");
    EXPECT_EQ(unlocked[0].tooltip, "Gallery \u2014 Open the gallery (Alt+Super+V)");
    EXPECT_EQ(unlocked[1].symbol, "square.stack");
    EXPECT_EQ(unlocked[1].tooltip, "Library \u2014 Open the full library");
    EXPECT_EQ(unlocked[2].symbol, "pin");
    EXPECT_EQ(unlocked[2].tooltip, "Pin \u2014 Toggle the pinned shelf (Alt+Super+S)");
    // The three links ask for the popover to close before their action runs, while the lock button
    // at index 5 leaves it open.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(unlocked[i].dismissesFirst);
    EXPECT_EQ(unlocked[4].text, "1 clip");
    EXPECT_EQ(unlocked[5].symbol, "lock.fill");
    EXPECT_EQ(unlocked[5].tooltip, "Lock vault now");
    EXPECT_FALSE(unlocked[5].dismissesFirst);
    EXPECT_EQ(unlocked[6].symbol, "gearshape");
    EXPECT_EQ(unlocked[6].tooltip, "Settings");
    EXPECT_EQ(unlocked[7].symbol, "power");
    EXPECT_EQ(unlocked[7].tooltip, "Quit Tovra");
    // The count item stays in place at index 4 even with no clips.
    EXPECT_EQ(footer(true, 0, keys)[4].text, "0 clips");
    // The help names the keys bound now, and no key for a shortcut without one.
    const auto rebound = footer(true, 1, {"Ctrl+Alt+G", ""});
    // An empty key drops the parentheses altogether instead of leaving an empty pair behind.
    EXPECT_EQ(rebound[0].tooltip, "Gallery \u2014 Open the gallery (Ctrl+Alt+G)");
    EXPECT_EQ(rebound[2].tooltip, "Pin \u2014 Toggle the pinned shelf");

    // While locked, the links, the lock button and the count all go: the 7 passed in appears
    // nowhere.
    EXPECT_EQ(shape(footer(false, 7, keys)), (std::vector<std::pair<Type, std::optional<FooterAction>>>{
                                           {Type::spacer, std::nullopt},
                                           {Type::icon, FooterAction::settings},
                                           {Type::icon, FooterAction::quit},
                                       }));
}

// Each begin() makes the tokens before it stale, so the holder of an older one can tell it was
// overtaken.
TEST(MenuPresenterTest, OnlyTheNewestReloadTokenIsCurrent) {
    ReloadTokens tokens;
    const auto a = tokens.begin();
    const auto ab = tokens.begin();
    EXPECT_FALSE(tokens.isCurrent(a));
    EXPECT_TRUE(tokens.isCurrent(ab));
    // Retires the newest token without handing out another, so afterwards neither of the two is
    // current.
    tokens.invalidate();
    EXPECT_FALSE(tokens.isCurrent(ab));
}

}  // namespace
}  // namespace tovra
