#pragma once
#include <QElapsedTimer>
#include <QListView>
#include <QTimer>

#include <functional>
#include <unordered_map>

#include "ui/chrome/ListChangeOverlay.h"
#include "ui/clip/ClipCard.h"

namespace tovra {

struct ClipViewContext;
class CardPreviewStore;
class ClipCardAnimations;
class ClipCardDelegate;
class LibraryClipModel;

// The library's grid: the shared clip cards, 196 points high, in as many columns of 200 to
// 248 points as fit, 16 points apart and 20 from the edges. The scroll bar always keeps its
// place, so the number of columns depends on the window's width alone. Nothing is selected
// in it; a card's buttons and menus call the owner's actions (Quick Look opens by itself),
// and dragging a card hands its clip to the owner. When the list changes, cards that leave
// fade out where they stood, new ones fade in and the others glide to their new places on
// the quick spring (at once under Reduce Motion); a click always goes to the card drawn
// under the pointer. Cards are painted, never built as widgets, so thousands of them scroll
// smoothly. Its "moving" property is true while cards glide. Main thread only.
class LibraryCardGrid final : public QListView {
    Q_OBJECT

public:
    static constexpr int cardHeight = 196;
    static constexpr int minCardWidth = 200;
    static constexpr int maxCardWidth = 248;
    static constexpr int spacing = 16;
    static constexpr int margin = 20;
    // Cards that join start at, and cards that leave end at, this scale.
    static constexpr double edgeScale = 0.96;

    using ActionsFor = std::function<ClipCardActions(const Clip&)>;
    using DragClip = std::function<void(const Clip&)>;

    LibraryCardGrid(ClipViewContext& context, LibraryClipModel& model, ActionsFor actionsFor, DragClip dragClip,
                    QWidget* parent = nullptr);
    ~LibraryCardGrid() override;

    // The card width for a viewport of the given width: as many columns of at least the
    // minimum width as fit, each at most the maximum width.
    static int cardWidth(int viewportWidth);
    // The card of the clip at `row`, in viewport coordinates, where it stands when at rest.
    QRectF cardRect(int row) const;
    int columns() const;
    CardPreviewStore& previews() { return *store_; }
    // Drops every card's state and picture: the cards painted next load theirs anew.
    void forgetPictures() { forgetPictures_(); }
    // Whether every card is drawn at rest (none hovered, none still fading or bouncing).
    bool cardsAtRest() const;
    // The cards' hover and favourite motions (which card is hovered or still settling).
    const ClipCardAnimations& animations() const;

    // How the card of `clipID` is drawn now, relative to its place: moved, scaled, faded.
    ListChangeMotion::Pose pose(qint64 clipID) const;
    bool isMoving() const { return motion_.running(); }
    // The clock the motion runs on, in milliseconds (tests step it).
    std::function<qint64()> clock;

    QModelIndex indexAt(const QPoint& point) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutCards();
    void cardChanged(qint64 clipID);
    ListChangeMotion::Layout layoutNow() const;
    QPoint firstCell() const;
    void aboutToChange();
    void changed();
    void paintOverlay(QPainter& painter, bool ghosts);
    QRectF drawnCard(const QRect& cell, const ListChangeMotion::Pose& pose) const;
    // The cards that left and still fade, where they stood.
    std::vector<ListChangeOverlay<Clip>::Leaving> leavingCards(qint64 at) const;
    qint64 now() const;

    ClipViewContext& context_;
    LibraryClipModel& model_;
    DragClip dragClip_;
    std::function<void()> forgetPictures_;
    CardPreviewStore* store_ = nullptr;
    ClipCardDelegate* cards_ = nullptr;
    QPoint pressedAt_;
    QPersistentModelIndex pressed_;

    ListChangeOverlay<Clip> motion_;
    QElapsedTimer motionClock_;
    QTimer tick_;
    ListChangeMotion::Layout before_;
    bool animating_ = false;
    // What the cards that leave need to be drawn while they fade.
    std::unordered_map<qint64, Clip> nearby_;
};

}  // namespace tovra
