/*
 * Shows a vector of clips through a pool of reusable row widgets. setClips() gives the motion the
 * layout before and after the swap and keeps pictures of the rows that go; a 16 ms timer then lays
 * out and repaints until the motion ends. Ticks, scrolling and resizing meet in layoutRows(),
 * which reads the scroll value, the clips and the motion, picks the indices to show and binds
 * widgets to them. Positions depend on the scroll bar, so its range is brought up to date before
 * the rows are laid out.
 */
#include "ui/popover/ClipListView.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/AccessibilityPreferences.h"
#include "ui/chrome/LayeredScrollBar.h"
#include "ui/chrome/Motion.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/popover/PopoverStyle.h"

namespace tovra {

namespace {
constexpr int kEmptyTopPadding = 44;
constexpr int kEmptySymbol = 24;
constexpr int kEmptySpacing = 8;

// Distance from the top of one row to the top of the next, gap included.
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
      callbacks_(std::move(callbacks)),
      motion_(1.0, Motion::quick()) {
    setFrameShape(QFrame::NoFrame);
    // The search field keeps the keyboard: a click on a row, its buttons, its menu or the
    // scroll bar leaves what the user types next going there.
    setFocusPolicy(Qt::NoFocus);
    verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    // A list is made at each opening: its bar draws from what every earlier one cached.
    LayeredScrollBar::install(*verticalScrollBar());
    setFixedHeight(listHeight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The popover's backdrop shows through.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(pitch());
    empty_ = new EmptyStateView(viewport());
    motionClock_.start();
    motionTick_.setInterval(16);
    connect(&motionTick_, &QTimer::timeout, this, [this] {
        // On the last tick the layout and repaint below still run once: they put the rows at rest
        // and wipe the last pictures off the viewport.
        if (!motion_.prune(now())) {
            motionTick_.stop();
            leaving_.clear();
        }
        layoutRows();
        viewport()->update();
    });
}

ClipListView::~ClipListView() = default;

ListChangeMotion::Layout ClipListView::layoutNow() const {
    ListChangeMotion::Layout layout;
    layout.ids.reserve(clips_.size());
    for (const Clip& clip : clips_) layout.ids.push_back(clip.id);
    // Top of the first row in viewport pixels: 4 with the list at its top, -96 after scrolling 100
    // pixels.
    layout.origin = verticalPadding - verticalScrollBar()->value();
    layout.extent = pitch();
    layout.viewport = viewport()->height();
    return layout;
}

void ClipListView::setClips(std::vector<Clip> clips) {
    // An equal list returns before listed_ is set, so a new view given an empty list first still
    // shows its first real clips at once.
    if (clips == clips_) return;
    const bool animate = listed_ && !preferences_.reduceMotion();
    listed_ = true;
    // Taken before the clips and the scroll range change: a shorter range can clamp the scroll
    // value and so shift the origin.
    const ListChangeMotion::Layout before = layoutNow();
    // Pictures of the rows in view whose clip goes: they fade where they stood.
    std::unordered_map<std::int64_t, QPixmap> pictures;
    if (animate) {
        std::unordered_set<std::int64_t> staying;
        for (const Clip& clip : clips) staying.insert(clip.id);
        for (ClipRowView* row : pool_) {
            // Grabbed while the widgets still hold the old clips; the layout further down may hand
            // them to others.
            if (row->isVisible() && !staying.contains(row->clip().id)) pictures.emplace(row->clip().id, row->grab());
        }
    }
    clips_ = std::move(clips);
    updateScrollRange();
    if (animate) {
        for (const qint64 id : motion_.change(before, layoutNow(), now())) {
            if (auto found = pictures.find(id); found != pictures.end()) leaving_.insert_or_assign(id, found->second);
        }
        // Pictures from an earlier change stay as long as the motion still counts their row as a
        // ghost, and are freed after that.
        std::erase_if(leaving_, [this](const auto& entry) { return !motion_.isGhost(entry.first); });
    } else {
        // Showing at once also ends what an earlier change left moving, for instance when Reduce
        // Motion was switched on in between.
        motion_.clear();
        leaving_.clear();
    }
    // start() on an active timer begins its interval again, so changes arriving faster than 16 ms
    // would keep pushing the tick back.
    if (motion_.running() && !motionTick_.isActive()) motionTick_.start();
    layoutRows();
    viewport()->update();
}

void ClipListView::setEmptyState(const QString& symbol, const QString& message) { empty_->set(symbol, message); }

void ClipListView::updateScrollRange() {
    // No gap follows the last row. With rows 40 pixels high the pitch is 42, and three clips take
    // 8 + 126 - 2 = 132 pixels.
    const int content = clips_.empty() ? 0
                                       : 2 * verticalPadding + static_cast<int>(clips_.size()) * pitch() - rowSpacing;
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // Content that fits gives the range 0 to 0, which hides the bar. Narrowing the range can also
    // change the bar's value, and that calls scrollContentsBy() and layoutRows() from here, with
    // clips_ already replaced but the motion not yet told.
    bar->setRange(0, std::max(0, content - viewport()->height()));
}

// The viewport owns the new row as its parent. The pool only grows; rows not needed are hidden and
// wait there for reuse.
ClipRowView* ClipListView::takeRow() {
    auto* row = new ClipRowView(preferences_, clock_, controller_, thumbnails_, callbacks_, viewport());
    pool_.push_back(row);
    return row;
}

// Opacity 0 gives a whole pitch above the place, 0.5 half a pitch and 1 none; the clamp keeps an
// overshooting spring from pushing the row past its place.
qreal ClipListView::entryOffset(qreal joinOpacity) { return -pitch() * (1 - std::clamp(joinOpacity, 0.0, 1.0)); }

ListChangeMotion::Pose ClipListView::rowPose(std::int64_t clipID) const { return motion_.pose(clipID, now()); }

int ClipListView::rowTop(std::size_t index) const {
    const int place = verticalPadding + static_cast<int>(index) * pitch() - verticalScrollBar()->value();
    // An index past the end still has a place but no clip, so there is no pose to look up.
    if (!motion_.running() || index >= clips_.size()) return place;
    const ListChangeMotion::Pose pose = rowPose(clips_[index].id);
    // With a pitch of 42 and the list at its top, index 2 has its place at 88; at opacity 0.5 and
    // no shift it is drawn at 88 - 21 = 67.
    return place + qRound(pose.shift + entryOffset(pose.opacity));
}

void ClipListView::layoutRows() {
    empty_->setGeometry(0, 0, viewport()->width(), viewport()->height());
    empty_->setVisible(clips_.empty());
    const int offset = verticalScrollBar()->value();
    const int rowWidth = viewport()->width() - 2 * horizontalPadding;
    // The rows to show: those whose place is in view, and those still in view on their way
    // to a place out of it.
    std::vector<std::size_t> shown;
    std::size_t first = 0;
    std::size_t last = 0;  // exclusive
    if (!clips_.empty()) {
        // With a pitch of 42 and the list scrolled by 100, this is 96 / 42 = 2: that row spans 88
        // to 128, so the top edge cuts through it.
        first = static_cast<std::size_t>(std::max(0, (offset - verticalPadding) / pitch()));
        const int bottom = offset + viewport()->height();
        // In the same example the bottom is 440 and 436 / 42 + 1 = 11, so index 10, which begins
        // at 424, is the last one shown.
        last = std::min(clips_.size(), static_cast<std::size_t>((bottom - verticalPadding) / pitch() + 1));
        // A scroll position beyond the last clip gives an empty range, not a reversed one.
        first = std::min(first, last);
    }
    for (std::size_t i = first; i < last; ++i) shown.push_back(i);
    for (const ListChangeMotion::Moving& moving : motion_.moving()) {
        const auto i = static_cast<std::size_t>(moving.row);
        // Rows already in the range are not added twice. The id test drops entries whose row
        // number belongs to an earlier list, as when updateScrollRange() causes a layout before
        // the motion has heard of the change.
        if ((i >= first && i < last) || i >= clips_.size() || clips_[i].id != moving.id) continue;
        const int top = rowTop(i);
        if (top < viewport()->height() && top + ClipRowView::rowHeight() > 0) shown.push_back(i);
    }
    // Rows keep their clip when they stay in view, so hover and press states survive a reload.
    std::vector<ClipRowView*> free;
    std::vector<ClipRowView*> assigned(shown.size(), nullptr);
    for (ClipRowView* row : pool_) {
        bool kept = false;
        // A hidden row still carries its last clip, but it counts as free and is never matched by
        // id.
        if (row->isVisible()) {
            for (std::size_t k = 0; k < shown.size(); ++k) {
                if (!assigned[k] && clips_[shown[k]].id == row->clip().id) {
                    assigned[k] = row;
                    kept = true;
                    break;
                }
            }
        }
        if (!kept) free.push_back(row);
    }
    for (std::size_t k = 0; k < shown.size(); ++k) {
        const std::size_t i = shown[k];
        ClipRowView* row = assigned[k];
        if (!row) {
            // takeRow() adds to pool_ and not to free, so the test on the next line still gives
            // the same answer as this one.
            row = free.empty() ? takeRow() : free.back();
            if (!free.empty()) free.pop_back();
        }
        row->setClip(clips_[i]);
        // Set even when nothing moves, because a reused row may still carry the fade of the clip
        // it had before.
        row->setFade(motion_.running() ? rowPose(clips_[i].id).opacity : 1);
        row->setGeometry(horizontalPadding, rowTop(i), rowWidth, ClipRowView::rowHeight());
        row->show();
    }
    for (ClipRowView* row : free) row->hide();
    // A row that moved under a still pointer hears no enter or leave: the hover (and the row's
    // buttons) goes to the row the pointer is on now, not to the clip it was on before the
    // list changed. An open menu holds the pointer and its row keeps its highlight.
    // Runs on every scroll step too: the pointer is asked for only while it is over the list.
    if (QApplication::activePopupWidget()) return;
    const bool over = viewport()->underMouse();
    const QPoint at = over ? viewport()->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
    for (ClipRowView* row : pool_) {
        // setHovering() returns at once when nothing changes, so repeating this on each layout
        // does not restart a row's animation.
        if (row->isVisible()) row->setHovering(over && row->geometry().contains(at));
    }
}

std::vector<ListChangeMotion::Ghost> ClipListView::leavingRows() const {
    std::vector<ListChangeMotion::Ghost> out;
    for (const ListChangeMotion::Ghost& ghost : motion_.ghosts(verticalPadding - verticalScrollBar()->value(), now())) {
        // A ghost without a picture had no visible row when its clip went. Leaving it out also
        // guarantees that paintLeavingRows() finds a picture for each id it looks up.
        if (leaving_.contains(ghost.id)) out.push_back(ghost);
    }
    return out;
}

void ClipListView::paintLeavingRows() {
    if (leaving_.empty()) return;
    // Qt lets a painter open a widget only during that widget's paint event, so this has to be
    // called from viewportEvent().
    QPainter painter(viewport());
    for (const ListChangeMotion::Ghost& ghost : leavingRows()) {
        painter.setOpacity(ghost.pose.opacity);
        painter.drawPixmap(QPointF(horizontalPadding, ghost.position), leaving_.at(ghost.id));
    }
}

std::vector<ClipRowView*> ClipListView::visibleRows() const {
    std::vector<ClipRowView*> rows;
    for (ClipRowView* row : pool_) {
        if (row->isVisible()) rows.push_back(row);
    }
    // The pool is in order of creation, which reuse soon makes different from the order on screen.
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
    // Puts the row's top on pixel 0, so even index 0 scrolls past the 4 pixels of padding if there
    // is room. The bar clamps a value beyond its range.
    verticalScrollBar()->setValue(verticalPadding + static_cast<int>(index) * pitch());
}

void ClipListView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    layoutRows();
}

// The deltas are not needed: the layout starts from the bar's current value.
void ClipListView::scrollContentsBy(int, int) { layoutRows(); }

bool ClipListView::viewportEvent(QEvent* event) {
    // The rows and the empty state are children; only the rows that left are painted here,
    // beneath the others.
    if (event->type() == QEvent::Paint) {
        paintLeavingRows();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

EmptyStateView::EmptyStateView(QWidget* parent) : QWidget(parent) {
    // This widget covers the whole viewport, so mouse events have to pass through it to what lies
    // beneath.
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
    // The symbol covers 44 to 68, so the text starts at 76.
    y += kEmptySymbol + kEmptySpacing;
    painter.setFont(font);
    painter.setPen(Theme::secondaryText());
    const int room = width() - 2 * ClipListView::horizontalPadding;
    // The text is cut to the width it is drawn in, and a long message keeps both its beginning and
    // its end.
    painter.drawText(QRect(ClipListView::horizontalPadding, y, room, metrics.height()), Qt::AlignCenter,
                     metrics.elidedText(message_, Qt::ElideMiddle, room));
}

}  // namespace tovra
