/*
 * Pins down what a row offers for a clip: its context menu, hover buttons, markers and source
 * line. No widget, database or clipboard takes part; each test builds a Clip, passes it to a
 * ClipRowPresenter function and compares the returned values. The clip's kind, its pinned and
 * secret flags, its source application and the time passed in are the inputs that vary. Titles,
 * symbols and order are compared literally, so a change of wording shows up here.
 */
#include <gtest/gtest.h>

#include "ui/chrome/Theme.h"
#include "ui/popover/ClipRowPresenter.h"

namespace tovra {
namespace {

using namespace ClipRowPresenter;
using namespace std::chrono_literals;

// The id is the same for every clip because these tests never tell clips apart by it; fields not
// set here keep Clip's defaults.
Clip clipOf(ClipKind kind, bool pinned = false, bool secret = false) {
    Clip clip;
    clip.id = 7;
    clip.kind = kind;
    clip.pinned = pinned;
    clip.containedSecret = secret;
    return clip;
}

// Flattens a menu so that one comparison covers wording, order and the place of the divider, which
// appears as a dash.
std::vector<QString> titles(const std::vector<MenuItem>& items) {
    std::vector<QString> out;
    for (const auto& item : items) out.push_back(item.type == MenuItem::Type::divider ? QStringLiteral("—") : item.title);
    return out;
}

TEST(ClipRowPresenterTest, TransformAndPasteOnlyForTextLinksAndCode) {
    const struct {
        ClipKind kind;
        bool offered;
    } cases[] = {
        {ClipKind::text, true},   {ClipKind::richText, true}, {ClipKind::link, true},
        {ClipKind::code, true},   {ClipKind::email, false},   {ClipKind::video, false},
        {ClipKind::image, false}, {ClipKind::file, false},    {ClipKind::color, false},
        {ClipKind::svg, false},   {ClipKind::screenshot, false},
    };
    // A kind added to allCases without a row here stops the build, so someone has to decide
    // whether it offers transforms.
    static_assert(std::size(cases) == ClipKinds::allCases.size());
    for (const auto& c : cases) {
        EXPECT_EQ(offersTransforms(c.kind), c.offered) << rawValue(c.kind);
        const auto menu = contextMenu(clipOf(c.kind));
        if (c.offered) {
            EXPECT_EQ(titles(menu), (std::vector<QString>{"Paste", "Copy", "Favorite", "Transform & Paste", "—", "Delete"}));
            // Index 3 comes after Paste (0), Copy (1) and Favorite (2).
            const MenuItem& submenu = menu[3];
            EXPECT_EQ(submenu.type, MenuItem::Type::submenu);
            // The submenu keeps the order of allCases, so reordering that list reorders the menu.
            EXPECT_EQ(submenu.transforms,
                      std::vector<Transform>(Transforms::allCases.begin(), Transforms::allCases.end()));
        } else {
            // Straight from the favourite item to the divider.
            EXPECT_EQ(titles(menu), (std::vector<QString>{"Paste", "Copy", "Favorite", "—", "Delete"})) << rawValue(c.kind);
        }
    }
}

TEST(ClipRowPresenterTest, ContextMenuSymbolsFollowTheFavouriteFlag) {
    const auto plain = contextMenu(clipOf(ClipKind::text));
    EXPECT_EQ(plain[0].symbol, "doc.on.clipboard");
    EXPECT_EQ(plain[1].symbol, "square.on.square");
    EXPECT_EQ(plain[2].symbol, "star");
    EXPECT_EQ(plain.back().symbol, "trash");
    EXPECT_TRUE(plain.back().destructive);
    EXPECT_EQ(plain.back().action, RowAction::remove);

    // Pinning changes title and symbol, but the action remains the same toggle.
    const auto pinned = contextMenu(clipOf(ClipKind::text, true));
    EXPECT_EQ(pinned[2].title, "Unfavorite");
    EXPECT_EQ(pinned[2].symbol, "star.slash");
    EXPECT_EQ(pinned[2].action, RowAction::togglePin);
}

TEST(ClipRowPresenterTest, HoverActionsAndMarkers) {
    const auto plain = hoverActions(clipOf(ClipKind::text));
    // Asserted, since the lines below index up to 2.
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_EQ(plain[0], (HoverAction{RowAction::copy, "doc.on.clipboard", "Copy", std::nullopt}));
    EXPECT_EQ(plain[1], (HoverAction{RowAction::togglePin, "star", "Favorite", std::nullopt}));
    EXPECT_EQ(plain[2], (HoverAction{RowAction::remove, "trash", "Delete", Theme::danger()}));
    const auto pinned = hoverActions(clipOf(ClipKind::text, true));
    EXPECT_EQ(pinned[1], (HoverAction{RowAction::togglePin, "star.fill", "Favorite", Theme::pinned()}))
        << "the tooltip stays Favorite";

    EXPECT_TRUE(markers(clipOf(ClipKind::text)).empty());
    // With both flags set the lock comes before the star.
    const auto both = markers(clipOf(ClipKind::text, true, true));
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], (Marker{"lock.fill", Theme::secret(), "Contains a detected secret \u2014 preview redacted"}));
    EXPECT_EQ(both[1].symbol, "star.fill");
    EXPECT_EQ(both[1].colour, Theme::pinned());
    // Secret but not pinned leaves one marker, so the star depends on the pin alone.
    EXPECT_EQ(markers(clipOf(ClipKind::text, false, true)).size(), 1u);
}

TEST(ClipRowPresenterTest, SourceLineShowsTheAppOnlyWhenKnown) {
    Clip clip = clipOf(ClipKind::text);
    // Passing the time in keeps the age independent of the real clock: a capture at now - 5min
    // always reads "5m".
    const Timestamp now = Timestamp{} + 1000h;
    clip.capturedAt = now - 5min;
    EXPECT_EQ(sourceLine(clip, now), (SourceLine{std::nullopt, "5m"}));
    clip.sourceAppName = "Firefox";
    EXPECT_EQ(sourceLine(clip, now), (SourceLine{QStringLiteral("Firefox"), "5m"}));
}

}  // namespace
}  // namespace tovra
