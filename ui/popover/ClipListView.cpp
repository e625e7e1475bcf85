#include "ui/popover/ClipListView.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "platform/AccessibilityPreferences.h"
#include "ui/chrome/Motion.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/popover/PopoverStyle.h"

namespace tovra {

namespace {
constexpr int kEmptyTopPadding = 44;
constexpr int kEmptySymbol = 24;
constexpr int kEmptySpacing = 8;

int pitch() { return ClipRowView::rowHeight() + ClipListView::rowSpacing; }
}  // namespace

ClipListView::ClipListView(const AccessibilityPreferences& preferences, const Clock& clock,
                           ClipboardController& controller, RowThumbnailFactory thumbnails, ClipRowCallbacks callbacks,
                           QWidget* parent)
    : QAbstractScrollArea(parent),
      preferences_(preferences),
      clock_(clock),
      controller_(controller),
      thumbnails_(std::move(thumbnails)),
      callbacks_(std::move(callbacks)) {
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(listHeight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The popover's backdrop shows through.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(pitch());
    empty_ = new EmptyStateView(viewport());
    connect(&entranceAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        entrance_ = value.toReal();
        for (ClipRowView* row : pool_) {
            if (row->isVisible() && entering_.count(row->clip().id)) row->setEntrance(entrance_);
        }
    });
    connect(&entranceAnimation_, &QVariantAnimation::finished, this, [this] { entering_.clear(); });
}

ClipListView::~ClipListView() = default;

void ClipListView::setClips(std::vector<Clip> clips) {
    if (clips == clips_) return;
    std::set<std::int64_t> before;
    for (const Clip& clip : clips_) before.insert(clip.id);
    entering_.clear();
    if (!clips_.empty()) {
        for (const Clip& clip : clips) {
            if (!before.count(clip.id)) entering_.insert(clip.id);
        }
    }
    clips_ = std::move(clips);
    entranceAnimation_.stop();
    Motion::quick().apply(entranceAnimation_, preferences_);
    if (entering_.empty() || entranceAnimation_.duration() == 0) {
        entering_.clear();
        entrance_ = 1;
    } else {
        entrance_ = 0;
        entranceAnimation_.setStartValue(0.0);
        entranceAnimation_.setEndValue(1.0);
        entranceAnimation_.start();
    }
    updateScrollRange();
    layoutRows();
}

void ClipListView::setEmptyState(const QString& symbol, const QString& message) { empty_->set(symbol, message); }

void ClipListView::updateScrollRange() {
    const int content = clips_.empty() ? 0
                                       : 2 * verticalPadding + static_cast<int>(clips_.size()) * pitch() - rowSpacing;
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, content - viewport()->height()));
}

ClipRowView* ClipListView::takeRow() {
    auto* row = new ClipRowView(preferences_, clock_, controller_, thumbnails_, callbacks_, viewport());
    pool_.push_back(row);
    return row;
}

void ClipListView::layoutRows() {
    empty_->setGeometry(0, 0, viewport()->width(), viewport()->height());
    empty_->setVisible(clips_.empty());
    const int offset = verticalScrollBar()->value();
    const int rowWidth = viewport()->width() - 2 * horizontalPadding;
    std::size_t first = 0;
    std::size_t last = 0;  // exclusive
    if (!clips_.empty()) {
        first = static_cast<std::size_t>(std::max(0, (offset - verticalPadding) / pitch()));
        const int bottom = offset + viewport()->height();
        last = std::min(clips_.size(), static_cast<std::size_t>((bottom - verticalPadding) / pitch() + 1));
        first = std::min(first, last);
    }
    // Rows keep their clip when they stay in view, so hover and press states survive a reload.
    std::vector<ClipRowView*> free;
    std::vector<ClipRowView*> assigned(last - first, nullptr);
    for (ClipRowView* row : pool_) {
        bool kept = false;
        if (row->isVisible()) {
            for (std::size_t i = first; i < last; ++i) {
                if (!assigned[i - first] && clips_[i].id == row->clip().id) {
                    assigned[i - first] = row;
                    kept = true;
                    break;
                }
            }
        }
        if (!kept) free.push_back(row);
    }
    for (std::size_t i = first; i < last; ++i) {
        ClipRowView* row = assigned[i - first];
        if (!row) {
            row = free.empty() ? takeRow() : free.back();
            if (!free.empty()) free.pop_back();
        }
        row->setClip(clips_[i]);
        row->setEntrance(entering_.count(clips_[i].id) ? entrance_ : 1);
        row->setGeometry(horizontalPadding, verticalPadding + static_cast<int>(i) * pitch() - offset, rowWidth,
                         ClipRowView::rowHeight());
        row->show();
    }
    for (ClipRowView* row : free) row->hide();
}

std::vector<ClipRowView*> ClipListView::visibleRows() const {
    std::vector<ClipRowView*> rows;
    for (ClipRowView* row : pool_) {
        if (row->isVisible()) rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end(), [](ClipRowView* a, ClipRowView* b) { return a->y() < b->y(); });
    return rows;
}

ClipRowView* ClipListView::rowFor(std::int64_t clipID) const {
    for (ClipRowView* row : pool_) {
        if (row->isVisible() && row->clip().id == clipID) return row;
    }
    return nullptr;
}

void ClipListView::scrollToIndex(std::size_t index) {
    verticalScrollBar()->setValue(verticalPadding + static_cast<int>(index) * pitch());
}

void ClipListView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    layoutRows();
}

void ClipListView::scrollContentsBy(int, int) { layoutRows(); }

bool ClipListView::viewportEvent(QEvent* event) {
    // Nothing to paint of its own: the rows and the empty state are children.
    if (event->type() == QEvent::Paint) return true;
    return QAbstractScrollArea::viewportEvent(event);
}

EmptyStateView::EmptyStateView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void EmptyStateView::set(const QString& symbol, const QString& message) {
    if (symbol == symbol_ && message == message_) return;
    symbol_ = symbol;
    message_ = message;
    update();
}

void EmptyStateView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = PopoverStyle::font(13);
    const QFontMetrics metrics(font);
    int y = kEmptyTopPadding;
    SymbolIcon::paint(painter, QRectF((width() - kEmptySymbol) / 2.0, y, kEmptySymbol, kEmptySymbol), symbol_,
                      Theme::tertiaryText());
    y += kEmptySymbol + kEmptySpacing;
    painter.setFont(font);
    painter.setPen(Theme::secondaryText());
    const int room = width() - 2 * ClipListView::horizontalPadding;
    painter.drawText(QRect(ClipListView::horizontalPadding, y, room, metrics.height()), Qt::AlignCenter,
                     metrics.elidedText(message_, Qt::ElideMiddle, room));
}

}  // namespace tovra
