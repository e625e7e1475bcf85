#include <QMenu>
#include <QMouseEvent>
#include <QStandardItemModel>

#include "tests/support/qt/MnemonicWatch.h"
#include "tests/ui_clip/ClipViewsFixture.h"
#include "ui/clip/CardPreviewStore.h"
#include "ui/clip/ClipCardAnimations.h"
#include "ui/clip/ClipCardDelegate.h"

namespace tovra::test {
namespace {

struct Calls {
    int paste = 0, copy = 0, pin = 0, remove = 0, stack = 0;
    std::vector<std::optional<std::int64_t>> assigned;
};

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

QStringList texts(const QMenu& menu) {
    QStringList out;
    for (QAction* action : menu.actions()) {
        out << (action->isSeparator() ? QStringLiteral("-") : shownText(action->text()));
    }
    return out;
}

class ClipCardTest : public ClipViewsFixture {
protected:
    void click(ClipCardDelegate& delegate, const QPointF& at, bool hovering) {
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 244, 208);
        if (hovering) option.state |= QStyle::State_MouseOver;
        const QPointF global = at;
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, global, Qt::LeftButton, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            delegate.editorEvent(&event, &model, option, model.index(0, 0));
        }
    }

    QStandardItemModel model{1, 1};
    CardPreviewStore store{context, 464};
};

TEST_F(ClipCardTest, HoverBarActionsDoNotPasteAndTheCardDoes) {
    Calls calls;
    const Clip clip = clipOf(ClipKind::text);
    ClipCardDelegate delegate(context, store, [&](const QModelIndex&) { return &clip; },
                              [&](const Clip&) { return actionsFor(calls); });
    const ClipCard::Geometry g = ClipCard::geometry(delegate.cardRect(QRect(0, 0, 244, 208)), clip, store.state(clip));
    click(delegate, g.copy.center(), true);
    click(delegate, g.favorite.center(), true);
    EXPECT_EQ(calls.copy, 1);
    EXPECT_EQ(calls.pin, 1);
    EXPECT_EQ(calls.paste, 0);
    click(delegate, g.preview.center() + QPointF(0, 30), true);
    EXPECT_EQ(calls.paste, 1);
    click(delegate, g.copy.center(), false);  // without hover the bar is not there: the card pastes
    EXPECT_EQ(calls.paste, 2);
    EXPECT_EQ(calls.copy, 1);
}

TEST_F(ClipCardTest, ContextMenuItems) {
    Calls calls;
    Clip clip = clipOf(ClipKind::image);
    std::unique_ptr<QMenu> plain(ClipCard::contextMenu(context, clip, actionsFor(calls), nullptr));
    EXPECT_EQ(texts(*plain), (QStringList{"Quick Look", "Paste", "Copy", "Favorite", "-", "Delete"}));

    clip.pinned = true;
    std::unique_ptr<QMenu> filed(ClipCard::contextMenu(
        context, clip, actionsFor(calls, {{7, "Work", 1}, {9, "Home & Garden", 0}, {11, "Later", 2}}), nullptr));
    EXPECT_EQ(texts(*filed), (QStringList{"Quick Look", "Paste", "Copy", "Unfavorite", "Add to Collection", "-", "Delete"}));
    QMenu* collections = filed->actions()[4]->menu();
    ASSERT_NE(collections, nullptr);
    EXPECT_EQ(texts(*collections), (QStringList{"None", "-", "Work", "Home & Garden", "Later"}));
    collections->actions()[3]->trigger();
    collections->actions()[0]->trigger();
    EXPECT_EQ(calls.assigned, (std::vector<std::optional<std::int64_t>>{9, std::nullopt}));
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
    gallery->actions()[0]->trigger();
    EXPECT_TRUE(quickLook.isOpen()) << "Quick Look is the one action the card does itself";
    EXPECT_EQ(calls.paste, 0);
}

TEST_F(ClipCardTest, PreviewStateLoadsPerKindAndALockClearsPictures) {
    const Clip image = clipOf(ClipKind::image);
    const Clip color = clipOf(ClipKind::color);
    store.state(image);
    store.state(color);
    ASSERT_TRUE(waitFor([&] { return store.state(image).image.has_value() && store.state(color).color.has_value(); }));
    EXPECT_EQ(store.state(color).hex, QStringLiteral("#999999"));
    controller->lock();
    EXPECT_FALSE(store.state(image).image.has_value());
}

TEST_F(ClipCardTest, SecretLinkFetchesNoPreviewEvenWithAutomaticPreviews) {
    h.settings.setRichLinkPreviewsEnabled(true);
    const Clip secret = secretLink();
    ASSERT_NE(secret.id, 0);
    store.state(secret);
    store.loadWebsite(secret);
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
        EXPECT_EQ(animations.frame(row, strip.index(row, 0), false, false).hover, 0);
    }
    EXPECT_EQ(animations.trackedCards(), 0) << "cards at rest keep no state";
    EXPECT_FALSE(animations.isAnimating());

    std::vector<QModelIndex> repainted;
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
    EXPECT_EQ(animations.trackedCards(), 1);

    // Favouriting it while hovered: one bounce, back to rest.
    EXPECT_EQ(animations.frame(3, third, true, true).bounce, 0);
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
    EXPECT_EQ(animations.frame(7, card, true, false).hover, 1);
    EXPECT_EQ(animations.frame(7, card, true, true).bounce, 0);
    EXPECT_FALSE(animations.isAnimating());
    EXPECT_EQ(animations.frame(7, card, false, true).hover, 0);
    EXPECT_EQ(animations.trackedCards(), 0);
}

}  // namespace
}  // namespace tovra::test
