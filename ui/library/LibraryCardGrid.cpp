#include "ui/library/LibraryCardGrid.h"

#include <QApplication>
#include <QCache>
#include <QPainter>
#include <QDrag>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

#include "ui/chrome/ClipFormat.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/CardPreviewStore.h"
#include "ui/clip/ClipCardDelegate.h"
#include "ui/clip/ClipViewContext.h"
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

    InsetCards(ClipCardDelegate& cards, const LibraryClipModel& model, QObject* parent)
        : QStyledItemDelegate(parent), cards_(cards), model_(model) {
        pictures_.setMaxCost(cachedCards);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QStyleOptionViewItem inner = inset(option);
        if (option.state.testFlag(QStyle::State_MouseOver) || !index.isValid() || index.row() >= model_.rowCount()) {
            cards_.paint(painter, inner, index);
            return;
        }
        const Clip& clip = model_.clip(index.row());
        const qint64 id = clip.id;
        const qreal ratio = painter->device()->devicePixelRatioF();
        const QString age = ClipFormat::relativeTime(clip.capturedAt, std::chrono::system_clock::now());
        const Picture* cached = pictures_.object(id);
        if (!cached || cached->size != inner.rect.size() || cached->ratio != ratio || cached->age != age) {
            auto* made = new Picture{QPixmap(inner.rect.size() * ratio), inner.rect.size(), ratio, age};
            made->pixmap.setDevicePixelRatio(ratio);
            made->pixmap.fill(Qt::transparent);
            QPainter onto(&made->pixmap);
            QStyleOptionViewItem at(inner);
            at.rect = QRect(QPoint(0, 0), inner.rect.size());
            cards_.paint(&onto, at, index);
            onto.end();
            pictures_.insert(id, made, 1);
            cached = made;
        }
        painter->drawPixmap(inner.rect.topLeft(), cached->pixmap);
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

    void forget(qint64 clipID) { pictures_.remove(clipID); }
    void forgetAll() { pictures_.clear(); }

private:
    struct Picture {
        QPixmap pixmap;
        QSize size;
        qreal ratio;
        QString age;
    };
    static QStyleOptionViewItem inset(const QStyleOptionViewItem& option) {
        QStyleOptionViewItem inner(option);
        inner.rect = option.rect.adjusted(cellInset, cellInset, -cellInset, -cellInset);
        return inner;
    }
    ClipCardDelegate& cards_;
    const LibraryClipModel& model_;
    mutable QCache<qint64, Picture> pictures_;
};

}  // namespace

LibraryCardGrid::LibraryCardGrid(ClipViewContext& context, LibraryClipModel& model, ActionsFor actionsFor,
                                 QWidget* parent)
    : QListView(parent), model_(model) {
    static_assert(cardGap == 6, "the card delegate's own gap");
    setObjectName(QStringLiteral("LibraryGrid"));
    // Pictures are kept at twice the widest card, sharp on a doubled display.
    store_ = new CardPreviewStore(context, 2 * maxCardWidth, this);
    LibraryClipModel* clips = &model;
    cards_ = new ClipCardDelegate(
        context, *store_,
        [clips](const QModelIndex& index) -> const Clip* {
            return index.isValid() && index.row() < clips->rowCount() ? &clips->clip(index.row()) : nullptr;
        },
        std::move(actionsFor), cardHeight, true, this);
    auto* pictures = new InsetCards(*cards_, model, this);
    setItemDelegate(pictures);
    setModel(&model);
    // A new list may change any card (pinned, filed, another clip under an id).
    connect(&model, &QAbstractItemModel::modelReset, this, [pictures] { pictures->forgetAll(); });
    connect(store_, &CardPreviewStore::changed, this, [pictures](qint64 id) { pictures->forget(id); });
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
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(24);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    connect(store_, &CardPreviewStore::changed, this, &LibraryCardGrid::cardChanged);
    connect(&context.appIcons, &AppIconCache::iconFound, this, [this, pictures] {
        pictures->forgetAll();
        viewport()->update();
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
        if (QMimeData* data = model_.mimeData({index})) {
            auto* drag = new QDrag(this);
            drag->setMimeData(data);
            drag->exec(Qt::CopyAction);
        }
        return;
    }
    QListView::mouseMoveEvent(event);
}

}  // namespace tovra
