#include "ui/library/LibraryCardGrid.h"

#include <QApplication>
#include <QPainter>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

#include "controller/ClipboardController.h"
#include "platform/AccessibilityPreferences.h"
#include "ui/chrome/LayeredScrollBar.h"
#include "ui/clip/CardPreviewStore.h"
#include "ui/clip/ClipCardDelegate.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/PointerHover.h"
#include "ui/clip/CardPictures.h"
#include "ui/library/LibraryClipModel.h"

namespace tovra {
namespace {

// The card delegate keeps a small gap of its own around each card; each cell is inset a
// little more so neighbouring cards stand `spacing` apart.
constexpr int cellInset = 2;
constexpr int cardGap = LibraryCardGrid::spacing / 2 - cellInset;

// Hands the cards' own delegate each cell minus the inset. A card at rest is painted once
// into a picture and then only copied while the grid scrolls; the picture is painted again
// when the card's preview or the list changes, when its age text changes, and never while
// the card is hovered (it lifts and shows its bar).
class InsetCards final : public QStyledItemDelegate {
public:
    static constexpr int cachedCards = 96;

    using PoseOf = std::function<ListChangeMotion::Pose(qint64)>;

    InsetCards(ClipCardDelegate& cards, const LibraryClipModel& model, PoseOf poseOf, QObject* parent)
        : QStyledItemDelegate(parent), cards_(cards), model_(model), poseOf_(std::move(poseOf)) {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!index.isValid() || index.row() >= model_.rowCount()) return;
        const ListChangeMotion::Pose pose = poseOf_(model_.clip(index.row()).id);
        if (pose == ListChangeMotion::Pose{}) {
            paintAtRest(painter, option, index);
            return;
        }
        // On its way: moved, scaled about its centre and faded.
        painter->save();
        pose.apply(*painter, QRectF(option.rect).center());
        paintAtRest(painter, option, index);
        painter->restore();
    }

    void paintAtRest(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
        pictures_.paint(*painter, cards_, inset(option), index, model_.clip(index.row()));
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override { return option.rect.size(); }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        return cards_.editorEvent(event, model, inset(option), index);
    }
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        return cards_.helpEvent(event, view, inset(option), index);
    }

    CardPictures& pictures() const { return pictures_; }
    static QStyleOptionViewItem inset(const QStyleOptionViewItem& option) {
        QStyleOptionViewItem inner(option);
        inner.rect = option.rect.adjusted(cellInset, cellInset, -cellInset, -cellInset);
        return inner;
    }

private:
    ClipCardDelegate& cards_;
    const LibraryClipModel& model_;
    PoseOf poseOf_;
    mutable CardPictures pictures_{cachedCards};
};

}  // namespace

LibraryCardGrid::LibraryCardGrid(ClipViewContext& context, LibraryClipModel& model, ActionsFor actionsFor,
                                 DragClip dragClip, QWidget* parent)
    : QListView(parent), context_(context), model_(model), dragClip_(std::move(dragClip)), motion_(edgeScale) {
    static_assert(cardGap == 6, "the card delegate's own gap");
    setObjectName(QStringLiteral("LibraryGrid"));
    motionClock_.start();
    clock = [this] { return motionClock_.elapsed(); };
    // Pictures are kept at twice the widest card, sharp on a doubled display.
    store_ = new CardPreviewStore(context, 2 * maxCardWidth, this);
    LibraryClipModel* clips = &model;
    const ClipCardDelegate::ClipAt clipAt = [clips](const QModelIndex& index) -> const Clip* {
        return index.isValid() && index.row() < clips->rowCount() ? &clips->clip(index.row()) : nullptr;
    };
    cards_ = new ClipCardDelegate(context, *store_, clipAt, std::move(actionsFor), cardHeight, true, this);
    auto* inset = new InsetCards(*cards_, model, [this](qint64 id) { return pose(id); }, this);
    setItemDelegate(inset);
    setModel(&model);
    CardPictures* pictures = &inset->pictures();
    pictures->follow(*this, model, *store_, context, clipAt);
    connect(&model, &LibraryClipModel::clipsAboutToChange, this, &LibraryCardGrid::aboutToChange);
    connect(&model, &LibraryClipModel::clipsChanged, this, &LibraryCardGrid::changed);
    forgetPictures_ = [this, pictures] {
        store_->clear();
        pictures->clear();
    };
    // A lock forgets every card's state, so the cards shown after the unlock load their
    // pictures as on a fresh start.
    connect(&context.controller, &ClipboardController::isUnlockedChanged, this, [this, &context] {
        if (!context.controller.isUnlocked()) forgetPictures();
    });
    // The outer margin: the viewport's own plus the cells' half spacing.
    const int edge = margin - spacing / 2;
    setViewportMargins(edge, edge, 0, edge);
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    // Painted on every frame of a scroll: from cached layers.
    LayeredScrollBar::install(*verticalScrollBar());
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(24);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar that came and went with the list's length would change the width the
    // columns share, and with it their number.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    connect(store_, &CardPreviewStore::changed, this, &LibraryCardGrid::cardChanged);
    tick_.setInterval(16);
    connect(&tick_, &QTimer::timeout, this, [this] {
        viewport()->update();
        if (!motion_.prune(now())) {
            tick_.stop();
            setProperty("moving", false);
        }
        // Cards glide under a pointer that stands still: the hovered card is the one drawn
        // under it now, and once they rest, the one whose place it is.
        hoverAtPointer(*this);
    });
    layoutCards();
}

LibraryCardGrid::~LibraryCardGrid() = default;

int LibraryCardGrid::cardWidth(int viewportWidth) {
    // A little slack: a row exactly as wide as the viewport would wrap its last cell.
    const int usable = viewportWidth - 4;
    const int columns = std::max(1, usable / (minCardWidth + spacing));
    return std::clamp(usable / columns - spacing, minCardWidth, maxCardWidth);
}

QRectF LibraryCardGrid::cardRect(int row) const {
    const QRect cell = visualRect(model_.index(row));
    return QRectF(cell).adjusted(spacing / 2, spacing / 2, -spacing / 2, -spacing / 2);
}

bool LibraryCardGrid::cardsAtRest() const { return animations().trackedCards() == 0; }

const ClipCardAnimations& LibraryCardGrid::animations() const { return cards_->animations(); }

int LibraryCardGrid::columns() const {
    const int count = model_.rowCount();
    if (count == 0) return 1;
    const int top = visualRect(model_.index(0)).top();
    for (int row = 1; row < count; ++row) {
        if (visualRect(model_.index(row)).top() != top) return row;
    }
    return count;
}

qint64 LibraryCardGrid::now() const { return clock(); }

ListChangeMotion::Pose LibraryCardGrid::pose(qint64 clipID) const {
    if (!motion_.running()) return {};
    return motion_.pose(clipID, now());
}

QPoint LibraryCardGrid::firstCell() const {
    if (model_.rowCount() > 0) return visualRect(model_.index(0)).topLeft();
    return {0, -verticalOffset()};
}

ListChangeMotion::Layout LibraryCardGrid::layoutNow() const {
    ListChangeMotion::Layout layout;
    layout.ids.reserve(std::size_t(model_.rowCount()));
    for (int row = 0; row < model_.rowCount(); ++row) layout.ids.push_back(model_.clip(row).id);
    layout.origin = firstCell().y();
    layout.extent = gridSize().height();
    layout.viewport = viewport()->height();
    layout.columns = columns();
    layout.crossExtent = gridSize().width();
    return layout;
}

void LibraryCardGrid::aboutToChange() {
    animating_ = isVisible() && !context_.accessibility.reduceMotion() && model_.rowCount() > 0;
    nearby_.clear();
    if (!animating_) return;
    before_ = layoutNow();
    // The cards in and next to the view, and those still gliding: any of them may leave.
    for (int row : motion_.rowsThatMayLeave(before_)) {
        if (row >= 0 && row < model_.rowCount()) nearby_.emplace(model_.clip(row).id, model_.clip(row));
    }
}

void LibraryCardGrid::changed() {
    doItemsLayout();
    if (!animating_) {
        motion_.clear();
        tick_.stop();
    } else {
        motion_.change(before_, layoutNow(), now(), nearby_);
        if (motion_.running() && !tick_.isActive()) tick_.start();
    }
    setProperty("moving", motion_.running());
    nearby_.clear();
    animating_ = false;
    hoverAtPointer(*this);
    viewport()->update();
}

QRectF LibraryCardGrid::drawnCard(const QRect& cell, const ListChangeMotion::Pose& pose) const {
    return pose.drawn(cards_->cardRect(cell.adjusted(cellInset, cellInset, -cellInset, -cellInset)));
}

QModelIndex LibraryCardGrid::indexAt(const QPoint& point) const {
    const QModelIndex index = QListView::indexAt(point);
    if (!motion_.running()) return index;
    // While cards move, a click goes to the card drawn under the pointer, and to none that leaves.
    const qint64 at = now();
    for (const auto& card : leavingCards(at)) {
        if (card.shown().contains(point)) return {};
    }
    // Cards drawn away from their place, then the one whose place is here (unless it is
    // drawn elsewhere).
    for (const ListChangeMotion::Moving& moving : motion_.moving()) {
        const QModelIndex candidate = model_.index(moving.row);
        if (candidate.isValid() && drawnCard(visualRect(candidate), motion_.pose(moving.id, at)).contains(point)) {
            return candidate;
        }
    }
    if (!index.isValid() || index.row() >= model_.rowCount()) return {};
    return drawnCard(visualRect(index), motion_.pose(model_.clip(index.row()).id, at)).contains(point) ? index
                                                                                                         : QModelIndex();
}

void LibraryCardGrid::paintEvent(QPaintEvent* event) {
    // Cards that left fade under the others.
    motion_.paintFrame(
        *viewport(), [&] { QListView::paintEvent(event); },
        [this](QPainter& painter, bool ghosts) { paintOverlay(painter, ghosts); });
}

void LibraryCardGrid::paintOverlay(QPainter& painter, bool ghosts) {
    const QRect area = viewport()->rect();
    const qint64 at = now();
    if (ghosts) {
        ListChangeOverlay<Clip>::paintLeaving(painter, area, leavingCards(at), [&](const QRectF& card, const Clip& clip) {
            ClipCard::paint(painter, card, context_, clip, store_->state(clip), ClipCard::Look{});
        });
        return;
    }
    // Cards gliding in from out of view: their place is not in the viewport, so the list does
    // not draw them.
    motion_.paintArriving(
        area, [this](int row) { return visualRect(model_.index(row)); },
        [this](const ListChangeMotion::Moving& moving, const QRect& place) { return drawnCard(place, pose(moving.id)); },
        [&](int row, const QRect& place) {
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            option.rect = place;
            itemDelegate()->paint(&painter, option, model_.index(row));
        });
}

std::vector<ListChangeOverlay<Clip>::Leaving> LibraryCardGrid::leavingCards(qint64 at) const {
    const QPoint first = firstCell();
    return motion_.leavingItems(first.y(), at, [&](const ListChangeMotion::Ghost& ghost, const Clip&) {
        return drawnCard(QRect(first.x() + qRound(ghost.across), qRound(ghost.position), gridSize().width(),
                               gridSize().height()),
                         ListChangeMotion::Pose{});
    });
}

void LibraryCardGrid::layoutCards() {
    setGridSize(QSize(cardWidth(viewport()->width()) + spacing, cardHeight + spacing));
}

void LibraryCardGrid::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    const QSize wanted(cardWidth(viewport()->width()) + spacing, cardHeight + spacing);
    if (gridSize() != wanted) setGridSize(wanted);
}

void LibraryCardGrid::cardChanged(qint64 clipID) {
    const int row = model_.rowOf(clipID);
    if (row >= 0) viewport()->update(visualRect(model_.index(row)));
}

// The card delegate takes the press (a click pastes), so the view never starts its own
// drag: a press that moves far enough drags the card's clip instead.
void LibraryCardGrid::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton ? QPersistentModelIndex(indexAt(event->position().toPoint()))
                                                 : QPersistentModelIndex();
    pressedAt_ = event->position().toPoint();
    QListView::mousePressEvent(event);
}

void LibraryCardGrid::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_.isValid() && event->buttons().testFlag(Qt::LeftButton) &&
        (event->position().toPoint() - pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
        const QModelIndex index = pressed_;
        pressed_ = QPersistentModelIndex();
        if (dragClip_ && index.row() < model_.rowCount()) dragClip_(model_.clip(index.row()));
        return;
    }
    QListView::mouseMoveEvent(event);
}

}  // namespace tovra
