#include "ui/library/LibraryCardGrid.h"

#include <QApplication>
#include <QDrag>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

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

// Hands the cards' own delegate each cell minus the inset.
class InsetCards final : public QStyledItemDelegate {
public:
    InsetCards(ClipCardDelegate& cards, QObject* parent) : QStyledItemDelegate(parent), cards_(cards) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        cards_.paint(painter, inset(option), index);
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

private:
    static QStyleOptionViewItem inset(const QStyleOptionViewItem& option) {
        QStyleOptionViewItem inner(option);
        inner.rect = option.rect.adjusted(cellInset, cellInset, -cellInset, -cellInset);
        return inner;
    }
    ClipCardDelegate& cards_;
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
    setItemDelegate(new InsetCards(*cards_, this));
    setModel(&model);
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
    connect(&context.appIcons, &AppIconCache::iconFound, viewport(), qOverload<>(&QWidget::update));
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
