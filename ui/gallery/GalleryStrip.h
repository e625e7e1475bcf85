#pragma once
#include <QElapsedTimer>
#include <QListView>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTimer>

#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

#include "core/Clip.h"
#include "ui/clip/CardPreviewStore.h"
#include "ui/clip/ClipCard.h"
#include "ui/gallery/ClipListModel.h"
#include "ui/chrome/ListChangeOverlay.h"

namespace tovra {

class CardPictures;
class ClipCardDelegate;
struct ClipViewContext;

// Fixed sizes and timings of the card strip.
namespace GalleryStripLayout {
inline constexpr int cardHeight = 196;
inline constexpr int spacing = 16;
inline constexpr int marginX = 18, marginY = 16;
inline constexpr double entryShift = 20;   // cards slide in from the right
inline constexpr double entryDelayStep = 0.03;
inline constexpr int entryDelayCap = 8;    // positions beyond this start together
inline constexpr double insertScale = 0.96;
// Cards at rest kept as pictures: a screenful of a wide screen, and more.
inline constexpr int pictureCards = 24;

// How far the card at `position` is shifted and how opaque it is, `elapsed` seconds after
// the gallery appeared (the smooth spring delayed by min(position, 8) × 0.03 s). At rest
// once appeared under Reduce Motion.
struct EntryPose {
    double opacity = 1;
    double shiftX = 0;
    friend bool operator==(const EntryPose&, const EntryPose&) = default;
};
EntryPose entryPose(int position, double elapsed, bool reduceMotion);
double entryDelay(int position);
// The picture a dragged card carries: the card at half its size, as sharp as the screen
// shows it (`card` is a grab, in the screen's device pixels).
QPixmap dragPicture(const QPixmap& card);
}  // namespace GalleryStripLayout

// The strip's clips, one card each; a card's accessible name is the clip's preview.
class GalleryStripModel final : public ClipListModel {
public:
    using ClipListModel::ClipListModel;

protected:
    QVariant roleData(const Clip& clip, int role) const override;
};

// The gallery's horizontal row of clip cards: 232 × 196 cards 16 apart with 18/16 margins,
// entering one after another (fade and slide) when the gallery appears. Later changes of the
// clips move on the quick spring: cards that join grow in from 96 % with a fade, cards that
// leave shrink to 96 % and fade where they stood (no longer clickable), and the others glide
// to their new places; none of it under Reduce Motion. A click pastes, the hover bar and menus
// run the card's actions, and dragging a card carries a bare clip reference. Main thread only.
class GalleryStrip final : public QListView {
    Q_OBJECT
public:
    using ActionsFor = std::function<ClipCardActions(const Clip&)>;

    GalleryStrip(ClipViewContext& context, ActionsFor actionsFor, QWidget* parent = nullptr);
    ~GalleryStrip() override;

    void setClips(const std::vector<Clip>& clips);
    void setClips(const std::deque<Clip>& clips);
    // `clips` is the strip's list made over by `change` (clips stored into it): the cards move
    // as for setClips, without comparing the two lists.
    void insertClips(const std::deque<Clip>& clips, const ListedInsertion& change);
    // The strip's whole list. Only its first clips are cards (rows of the list), a few
    // screenfuls past the farthest the strip was scrolled: a copy moves, and the list lays out,
    // those cards and not thousands.
    const std::deque<Clip>& clips() const { return all_; }
    // How many of the first clips are cards.
    std::size_t cards() const { return model_->clips().size(); }
    // Starts the cards' entry (once per gallery view).
    void startEntry();
    // Whether the cards' entry or a change of the clips is still moving.
    bool entryRunning() const { return entryTick_.isActive(); }
    bool changeRunning() const { return motion_.running(); }
    // The card's rectangle of a row, in viewport coordinates.
    QRect cardRect(int row) const;
    CardPreviewStore& previews() { return store_; }
    // The pictures the cards at rest are copied from.
    CardPictures& cardPictures() const;

    // How a card is drawn now: its entry pose and insertion scale.
    struct CardPose {
        double opacity = 1;
        double shiftX = 0;
        double scale = 1;
    };
    CardPose pose(int row, qint64 clipID) const;
    // The cards that left and are still fading, in viewport coordinates as drawn now.
    struct LeavingCard {
        qint64 id = 0;
        QRectF rect;
        double opacity = 0;
    };
    std::vector<LeavingCard> leavingCards() const;

    // A card drawn somewhere else than its place (gliding, or a card that left) takes no clicks.
    QModelIndex indexAt(const QPoint& point) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    template <typename List>
    void setList(const List& clips);
    // The first `count` clips of the list.
    ClipWindow firstClips(std::size_t count) const;
    // At least as many cards as reach a few screenfuls past the right edge.
    void growCards();
    std::size_t cardsToReach() const;
    class Delegate;

    ClipViewContext& context_;
    CardPreviewStore store_;
    std::deque<Clip> all_;
    std::size_t cardLimit_;  // how many of the first clips may be cards; grows as the strip scrolls
    GalleryStripModel* model_;
    ClipCardDelegate* cards_;
    Delegate* delegate_;
    QTimer entryTick_;
    QElapsedTimer entryClock_;
    bool appeared_ = false;
    ListChangeMotion::Layout layoutNow() const;
    // Changes the rows by `apply` and lets the cards join, leave and glide.
    void changeRows(const std::function<void()>& apply);
    void paintOverlay(QPainter& painter, bool ghosts);
    std::vector<ListChangeOverlay<Clip>::Leaving> leavingItems() const;

    // Changes of the clips after the entry: joins, leaves and glides, on motionClock_.
    ListChangeOverlay<Clip> motion_;
    QElapsedTimer motionClock_;
    QPoint pressAt_;
    QPersistentModelIndex pressed_;
};

}  // namespace tovra
