#pragma once
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "core/Clip.h"
#include "ui/chrome/RepeatClickGuard.h"
#include "ui/clip/CardPreviewStore.h"

class QMenu;
class QPainter;
class QWidget;

namespace tovra {

struct ClipViewContext;

// A clip card's owner-supplied actions. The card calls them and does nothing else itself,
// except open Quick Look.
struct ClipCardActions {
    std::function<void()> onPaste;
    std::function<void()> onCopy;
    std::function<void()> onTogglePin;
    std::function<void()> onDelete;
    std::function<void(std::optional<std::int64_t>)> onAssign;
    std::vector<Collection> collections;
    // When set, "More actions" offers "Add to paste stack".
    std::function<void()> onStack;
};

// `actions` with the ones that move the cards (favourite, delete) run through `guard`, and
// paste and copy turned away while a click repeats one of those.
inline ClipCardActions guardedAgainstRepeats(ClipCardActions actions, RepeatClickGuard& guard) {
    const auto guardEach = [&guard](std::function<void()>& action, bool moves) {
        if (!action) return;
        action = moves ? std::function<void()>(guard.acting(std::move(action)))
                       : std::function<void()>(guard.unlessRepeating(std::move(action)));
    };
    guardEach(actions.onPaste, false);
    guardEach(actions.onCopy, false);
    guardEach(actions.onTogglePin, true);
    guardEach(actions.onDelete, true);
    return actions;
}

// How a clip card looks: the kind's preview above a 42-point meta row, corners of 14, and,
// while hovered, dimming, a lift and the top bar of copy, favourite and "More actions".
// Painted, not built from widgets, so views of thousands of cards stay smooth.
namespace ClipCard {

inline constexpr qreal width = 232;
inline constexpr qreal metaHeight = 42;
inline constexpr qreal cornerRadius = 14;
inline constexpr qreal actionSize = 26;
inline constexpr qreal barMargin = 8;   // the hover bar's margin on every side
inline constexpr qreal barSpacing = 6;  // between its buttons

// The hover bar's buttons and the link card's preview button, in card coordinates.
enum class Hit { none, copy, favorite, more, loadPreview, card };
struct Geometry {
    QRectF card;
    QRectF preview;
    QRectF copy;
    QRectF favorite;
    QRectF more;
    QRectF loadPreview;  // empty unless the link card shows its button
    // What a click at `point` reaches. The pointer is over the card when it clicks there, so
    // the hover bar's buttons are there too (they show while the card is hovered).
    Hit hit(const QPointF& point) const;
};
Geometry geometry(const QRectF& card, const Clip& clip, const CardPreviewStore::State& state);

// One line of the preview's text as it is painted: `rect` is the room the line may take
// (beside the hover bar it is narrower), `advance` the width its text takes from the left.
struct TextLine {
    QString text;
    QRectF rect;
    qreal ascent = 0;
    qreal advance = 0;
};
// The lines of the text card, or of the link card's title; none for the other kinds.
std::vector<TextLine> previewText(const QRectF& card, const Clip& clip, const CardPreviewStore::State& state);

struct Look {
    qreal hover = 0;           // 0 at rest … 1 hovered: dimming, lift, shadow and the action bar
    bool reduceMotion = false;  // no lift
    qreal favoriteBounce = 0;  // the favourite symbol's extra scale while it bounces
    // Painted at rest on a transparent picture of its own: the corners are cut out afterwards,
    // which costs far less than clipping everything to the rounded shape.
    bool ownPicture = false;
};
void paint(QPainter& painter, const QRectF& card, ClipViewContext& context, const Clip& clip,
           const CardPreviewStore::State& state, Look look);

// The age the card's meta row shows for a clip captured then ("now", "5m", "Dec 3"), formatted
// again only when the minute changes.
QString ageText(Timestamp capturedAt);

// The preview alone (the card's upper part).
void paintPreview(QPainter& painter, const QRectF& area, ClipViewContext& context, const Clip& clip,
                  const CardPreviewStore::State& state);

// The context menu: "Quick Look", "Paste", "Copy", "Favorite"/"Unfavorite", "Add to
// Collection" (with collections), "Delete". Owned by `parent`; shown with popup().
QMenu* contextMenu(ClipViewContext& context, const Clip& clip, const ClipCardActions& actions, QWidget* parent);
// The hover bar's "More actions" menu: "Quick Look", "Add to paste stack" (with onStack),
// "Delete".
QMenu* moreActionsMenu(ClipViewContext& context, const Clip& clip, const ClipCardActions& actions, QWidget* parent);

// Tooltips of the hover bar.
QString tooltip(Hit hit, const Clip& clip);

}  // namespace ClipCard
}  // namespace tovra
