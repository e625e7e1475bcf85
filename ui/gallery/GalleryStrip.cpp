#include "ui/gallery/GalleryStrip.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "controller/ClipRef.h"
#include "platform/AccessibilityPreferences.h"
#include "ui/chrome/Motion.h"
#include "ui/chrome/SidewaysWheel.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/CardPictures.h"
#include "ui/clip/ClipCardDelegate.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/PointerHover.h"
#include "ui/gallery/GalleryWidgets.h"
#include "ui/gallery/ScrollEdgeFade.h"

namespace tovra {

namespace GSL = GalleryStripLayout;

double GalleryStripLayout::entryDelay(int position) {
    return std::min(std::max(position, 0), entryDelayCap) * entryDelayStep;
}

GalleryStripLayout::EntryPose GalleryStripLayout::entryPose(int position, double elapsed, bool reduceMotion) {
    if (reduceMotion) return {};
    const double t = elapsed - entryDelay(position);
    if (t <= 0) return {.opacity = 0, .shiftX = entryShift};
    // Settled is exactly at rest (the spring only nears it), so a card at rest draws the same each time.
    if (t * 1000 >= double(Motion::smooth().settlingDuration().count())) return {};
    const double p = Motion::smooth().position(t);
    return {.opacity = std::clamp(p, 0.0, 1.0), .shiftX = entryShift * (1 - p)};
}

QPixmap GalleryStripLayout::dragPicture(const QPixmap& card) {
    // Halved in device pixels: the picture keeps the grab's pixel ratio, so on a scaled screen
    // it is still half the card's size and not a quarter.
    return card.scaled(card.size() / 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// ---- model

QVariant GalleryStripModel::roleData(const Clip& clip, int role) const {
    if (role != Qt::AccessibleTextRole) return {};
    return QString::fromStdString(clip.preview);
}

// ---- delegate: places the shared card in the strip's geometry and draws its entry

namespace {
constexpr int kCardGap = 6;  // the shared card delegate's own inset around a card
// Every item is a card with half the spacing on each side, so all items are alike (the
// layout of thousands stays cheap); the viewport's side margins make up the rest of the
// strip's margins.
constexpr int kHalfSpacing = GSL::spacing / 2;
constexpr int kViewportMargin = GSL::marginX - kHalfSpacing;
constexpr int kItemWidth = kHalfSpacing + int(ClipCard::width) + kHalfSpacing;
// Cards past the right edge, in screenfuls, and how many cards join at a time when the strip
// scrolls towards its last card.
constexpr int kScreensAhead = 2;
constexpr std::size_t kCardStep = 48;
}  // namespace

class GalleryStrip::Delegate final : public QStyledItemDelegate {
public:
    Delegate(GalleryStrip& strip, ClipCardDelegate& cards) : QStyledItemDelegate(&strip), strip_(strip), cards_(cards) {}

    QRect card(const QRect& item) const {
        // Centred in the part of the cell on screen: the list paints a cell no taller than
        // the viewport, while its item rectangles (which clicks use) keep the height they
        // were laid out with, so both must place the card alike.
        const int shown = std::min(item.height(), strip_.viewport()->height());
        const int y = item.top() + std::max(0, (shown - GSL::cardHeight) / 2);
        return {item.left() + kHalfSpacing, y, int(ClipCard::width), GSL::cardHeight};
    }
    QStyleOptionViewItem cardOption(const QStyleOptionViewItem& option) const {
        QStyleOptionViewItem inner(option);
        inner.rect = card(option.rect).adjusted(-kCardGap, -kCardGap, kCardGap, kCardGap);
        return inner;
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {kItemWidth, std::max(GSL::cardHeight, strip_.viewport()->height())};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const Clip* clip = strip_.model_->clipAt(index);
        if (!clip) return;
        const QStyleOptionViewItem inner = cardOption(option);
        const CardPose pose = strip_.pose(index.row(), clip->id);
        if (pose.opacity <= 0) return;
        painter->save();
        painter->setOpacity(pose.opacity);
        const QPointF centre = QRectF(card(option.rect)).center();
        painter->translate(centre.x() + pose.shiftX, centre.y());
        painter->scale(pose.scale, pose.scale);
        painter->translate(-centre.x(), -centre.y());
        pictures_.paint(*painter, cards_, inner, index, *clip);
        painter->restore();
    }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        return cards_.editorEvent(event, model, cardOption(option), index);
    }
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        return cards_.helpEvent(event, view, cardOption(option), index);
    }

    // A copy stored moves every card on screen by one place: cards at rest are copied from
    // their pictures.
    CardPictures& pictures() const { return pictures_; }

private:
    GalleryStrip& strip_;
    ClipCardDelegate& cards_;
    mutable CardPictures pictures_{GSL::pictureCards};
};

// ---- view

GalleryStrip::GalleryStrip(ClipViewContext& context, ActionsFor actionsFor, QWidget* parent)
    : QListView(parent),
      context_(context),
      store_(context, 2 * int(ClipCard::width)),
      cardLimit_(kCardStep),
      motion_(GSL::insertScale) {
    setObjectName(QStringLiteral("GalleryStrip"));
    motionClock_.start();
    model_ = new GalleryStripModel(this);
    cards_ = new ClipCardDelegate(
        context_, store_, [this](const QModelIndex& index) { return model_->clipAt(index); }, std::move(actionsFor),
        GSL::cardHeight, false, this);
    delegate_ = new Delegate(*this, *cards_);
    setModel(model_);
    setItemDelegate(delegate_);
    delegate_->pictures().follow(*this, *model_, store_, context_,
                                 [this](const QModelIndex& index) { return model_->clipAt(index); });
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setViewportMargins(kViewportMargin, 0, kViewportMargin, 0);
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    horizontalScrollBar()->setSingleStep(24);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { growCards(); });
    // A wider strip (its range changes as it lays out) may need more cards: after the layout.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { growCards(); }, Qt::QueuedConnection);
    ScrollEdgeFade::apply(*this);
    SidewaysWheel::apply(*this);

    connect(&store_, &CardPreviewStore::changed, viewport(), qOverload<>(&QWidget::update));
    connect(&context_.appIcons, &AppIconCache::iconFound, viewport(), qOverload<>(&QWidget::update));
    entryTick_.setInterval(16);
    connect(&entryTick_, &QTimer::timeout, this, [this] {
        viewport()->update();
        const double settle = Motion::smooth().settlingDuration().count() / 1000.0 + GSL::entryDelay(GSL::entryDelayCap);
        const bool moving = motion_.prune(motionClock_.elapsed());
        if (entryClock_.elapsed() / 1000.0 > settle && !moving) entryTick_.stop();
    });
}

GalleryStrip::~GalleryStrip() = default;

ListChangeMotion::Layout GalleryStrip::layoutNow() const {
    ListChangeMotion::Layout layout;
    layout.ids.reserve(model_->clips().size());
    for (const Clip& clip : model_->clips()) layout.ids.push_back(clip.id);
    layout.origin = -horizontalOffset();
    layout.extent = kItemWidth;
    layout.viewport = viewport()->width();
    return layout;
}

void GalleryStrip::setClips(const std::vector<Clip>& clips) { setList(clips); }

void GalleryStrip::setClips(const std::deque<Clip>& clips) { setList(clips); }

ClipWindow GalleryStrip::firstClips(std::size_t count) const {
    const auto end = all_.begin() + std::ptrdiff_t(std::min(count, all_.size()));
    return {all_.begin(), end};
}

std::size_t GalleryStrip::cardsToReach() const {
    const int reach = horizontalOffset() + (1 + kScreensAhead) * std::max(viewport()->width(), kItemWidth);
    return std::size_t(std::max(reach, 0) / kItemWidth) + 1;
}

void GalleryStrip::growCards() {
    const std::size_t needed = cardsToReach();
    if (needed <= cardLimit_) return;
    cardLimit_ = (needed + kCardStep - 1) / kCardStep * kCardStep;
    const std::size_t shown = model_->clips().size(), now = std::min(cardLimit_, all_.size());
    if (now <= shown) return;
    // The clips after the last card: nothing on screen moves.
    ListedInsertion more;
    for (std::size_t row = shown; row < now; ++row) more.rows.push_back(row);
    model_->insertClips(firstClips(now), more);
}

template <typename List>
void GalleryStrip::setList(const List& clips) {
    const auto sameID = [](const Clip& a, const Clip& b) { return a.id == b.id; };
    const bool reset = clips.size() != all_.size() || !std::equal(clips.begin(), clips.end(), all_.begin(), sameID);
    // The rest of the list after its first cards: they stay put, nothing moves.
    const bool extends = !all_.empty() && clips.size() > all_.size() &&
                         std::equal(all_.begin(), all_.end(), clips.begin(), sameID);
    all_.assign(clips.begin(), clips.end());
    // Another list starts with the first cards again, unless the strip is scrolled past them.
    if (reset && !extends) cardLimit_ = std::max(kCardStep, cardsToReach());
    const ClipWindow cards = firstClips(cardLimit_);
    if (!reset || extends) {
        model_->setClips(cards);
        return;
    }
    changeRows([&] { model_->setClips(cards); });
}

void GalleryStrip::insertClips(const std::deque<Clip>& clips, const ListedInsertion& change) {
    if (!insertionFits(all_, clips, change)) return setList(clips);
    if (!change.changed()) return;
    all_.erase(all_.end() - std::ptrdiff_t(change.cut.size()), all_.end());
    for (std::size_t row : change.rows) all_.insert(all_.begin() + std::ptrdiff_t(row), clips[row]);
    // The change as the cards see it: the clips that joined among them, and as many of the
    // last cards as were pushed out.
    const std::size_t shown = model_->clips().size(), now = std::min(cardLimit_, all_.size());
    ListedInsertion cardChange;
    for (std::size_t row : change.rows)
        if (row < now) cardChange.rows.push_back(row);
    const std::size_t kept = now - cardChange.rows.size();
    const ClipWindow cards = firstClips(now);
    if (kept > shown) return changeRows([&] { model_->setClips(cards); });  // the cards held another list
    cardChange.cut.assign(model_->clips().begin() + std::ptrdiff_t(kept), model_->clips().end());
    if (!cardChange.changed() && cardChange.cut.empty()) return;
    // Clips after the last card, none cut: the rest of the list after its first cards.
    if (shown > 0 && cardChange.cut.empty() && cardChange.rows.front() >= shown)
        return model_->insertClips(cards, cardChange);
    changeRows([&] { model_->insertClips(cards, cardChange); });
}

void GalleryStrip::changeRows(const std::function<void()>& apply) {
    const bool animate = appeared_ && !context_.accessibility.reduceMotion();
    ListChangeMotion::Layout before;
    std::unordered_map<qint64, Clip> nearby;  // what a card that leaves needs to be drawn
    if (animate) {
        before = layoutNow();
        for (int row : motion_.rowsThatMayLeave(before)) {
            if (row >= 0 && std::size_t(row) < model_->clips().size())
                nearby.emplace(model_->clips()[std::size_t(row)].id, model_->clips()[std::size_t(row)]);
        }
    }
    apply();
    doItemsLayout();
    hoverAtPointer(*this);
    if (!animate) {
        motion_.clear();
        return;
    }
    motion_.change(before, layoutNow(), motionClock_.elapsed(), nearby);
    if (motion_.running() && !entryTick_.isActive()) entryTick_.start();
    viewport()->update();
}

void GalleryStrip::startEntry() {
    if (appeared_) return;
    appeared_ = true;
    entryClock_.start();
    if (!context_.accessibility.reduceMotion()) entryTick_.start();
    viewport()->update();
}

GalleryStrip::CardPose GalleryStrip::pose(int row, qint64 clipID) const {
    const bool reduce = context_.accessibility.reduceMotion();
    if (!appeared_) {
        if (reduce) return {};
        return {.opacity = 0, .shiftX = GSL::entryShift, .scale = 1};
    }
    CardPose pose;
    if (!reduce) {
        const GSL::EntryPose entry = GSL::entryPose(row, entryClock_.elapsed() / 1000.0, false);
        const ListChangeMotion::Pose change = motion_.pose(clipID, motionClock_.elapsed());
        pose.opacity = entry.opacity * change.opacity;
        pose.shiftX = entry.shiftX + change.shift;
        pose.scale = change.scale;
    }
    return pose;
}

std::vector<ListChangeOverlay<Clip>::Leaving> GalleryStrip::leavingItems() const {
    const int height = std::max(GSL::cardHeight, viewport()->height());  // as the items are laid out
    return motion_.leavingItems(-horizontalOffset(), motionClock_.elapsed(), [&](const ListChangeMotion::Ghost& ghost, const Clip&) {
        return delegate_->card(QRect(qRound(ghost.position), 0, kItemWidth, height));
    });
}

std::vector<GalleryStrip::LeavingCard> GalleryStrip::leavingCards() const {
    std::vector<LeavingCard> out;
    for (const auto& card : leavingItems()) out.push_back({card.id, card.shown(), card.pose.opacity});
    return out;
}

QModelIndex GalleryStrip::indexAt(const QPoint& point) const {
    const QModelIndex index = QListView::indexAt(point);
    if (!motion_.running()) return index;
    for (const LeavingCard& card : leavingCards()) {
        if (card.rect.contains(point)) return {};
    }
    const Clip* clip = model_->clipAt(index);
    if (!clip) return index;
    const double shift = motion_.pose(clip->id, motionClock_.elapsed()).shift;
    return visualRect(index).translated(qRound(shift), 0).contains(point) ? index : QModelIndex();
}

void GalleryStrip::paintEvent(QPaintEvent* event) {
    // Cards that left fade under the others.
    motion_.paintFrame(
        *viewport(), [&] { QListView::paintEvent(event); },
        [this](QPainter& painter, bool ghosts) { paintOverlay(painter, ghosts); });
}

void GalleryStrip::paintOverlay(QPainter& painter, bool ghosts) {
    const QRect area = viewport()->rect();
    if (ghosts) {
        ListChangeOverlay<Clip>::paintLeaving(painter, area, leavingItems(), [&](const QRectF& card, const Clip& clip) {
            ClipCard::paint(painter, card, context_, clip, store_.state(clip), ClipCard::Look{});
        });
        return;
    }
    // Cards gliding in from beyond the edge: their place is out of view, so the list does not
    // draw them.
    motion_.paintArriving(
        area, [this](int row) { return visualRect(model_->index(row)); },
        [this](const ListChangeMotion::Moving& moving, const QRect& place) {
            return place.translated(qRound(pose(moving.row, moving.id).shiftX), 0);
        },
        [&](int row, const QRect& place) {
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            option.rect = place;
            delegate_->paint(&painter, option, model_->index(row));
        });
}

CardPictures& GalleryStrip::cardPictures() const { return delegate_->pictures(); }

QRect GalleryStrip::cardRect(int row) const {
    const QRect item = visualRect(model_->index(row));
    return delegate_->card(item);
}

void GalleryStrip::mousePressEvent(QMouseEvent* event) {
    pressAt_ = event->position().toPoint();
    pressed_ = event->button() == Qt::LeftButton ? QPersistentModelIndex(indexAt(pressAt_)) : QPersistentModelIndex();
    QListView::mousePressEvent(event);
}

void GalleryStrip::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_.isValid() && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
        const Clip* clip = model_->clipAt(pressed_);
        const int row = pressed_.row();
        pressed_ = QPersistentModelIndex();
        if (clip) {
            // Only the reference travels: other applications get nothing of the clip.
            auto* drag = new QDrag(this);
            drag->setMimeData(ClipRef{clip->id}.toMimeData().release());
            const QRect card = cardRect(row);
            drag->setPixmap(GalleryStripLayout::dragPicture(viewport()->grab(card)));
            drag->setHotSpot(QPoint(card.width() / 4, card.height() / 4));
            drag->exec(Qt::CopyAction);
            return;
        }
    }
    QListView::mouseMoveEvent(event);
}

void GalleryStrip::mouseReleaseEvent(QMouseEvent* event) {
    pressed_ = QPersistentModelIndex();
    QListView::mouseReleaseEvent(event);
}

}  // namespace tovra
