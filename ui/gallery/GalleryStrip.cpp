#include "ui/gallery/GalleryStrip.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <unordered_set>

#include "controller/ClipRef.h"
#include "platform/AccessibilityPreferences.h"
#include "ui/chrome/Motion.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/ClipCardDelegate.h"
#include "ui/clip/ClipViewContext.h"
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
    const double p = Motion::smooth().position(t);
    return {.opacity = std::clamp(p, 0.0, 1.0), .shiftX = entryShift * (1 - p)};
}

// ---- model

void GalleryStripModel::setClips(std::vector<Clip> clips) {
    const bool sameIDs = clips.size() == clips_.size() &&
                         std::equal(clips.begin(), clips.end(), clips_.begin(),
                                    [](const Clip& a, const Clip& b) { return a.id == b.id; });
    if (sameIDs) {
        clips_ = std::move(clips);
        if (!clips_.empty()) emit dataChanged(index(0), index(int(clips_.size()) - 1));
        return;
    }
    beginResetModel();
    clips_ = std::move(clips);
    endResetModel();
}

const Clip* GalleryStripModel::clipAt(const QModelIndex& index) const {
    if (!index.isValid() || index.row() < 0 || std::size_t(index.row()) >= clips_.size()) return nullptr;
    return &clips_[std::size_t(index.row())];
}

int GalleryStripModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(clips_.size());
}

QVariant GalleryStripModel::data(const QModelIndex& index, int role) const {
    const Clip* clip = clipAt(index);
    if (!clip || role != Qt::AccessibleTextRole) return {};
    return QString::fromStdString(clip->preview);
}

// ---- delegate: places the shared card in the strip's geometry and draws its entry

namespace {
constexpr int kCardGap = 6;  // the shared card delegate's own inset around a card
// Every item is a card with half the spacing on each side, so all items are alike (the
// layout of thousands stays cheap); the viewport's side margins make up the rest of the
// strip's margins.
constexpr int kHalfSpacing = GSL::spacing / 2;
constexpr int kViewportMargin = GSL::marginX - kHalfSpacing;
}  // namespace

class GalleryStrip::Delegate final : public QStyledItemDelegate {
public:
    Delegate(GalleryStrip& strip, ClipCardDelegate& cards) : QStyledItemDelegate(&strip), strip_(strip), cards_(cards) {}

    QRect card(const QRect& item) const {
        const int y = item.top() + std::max(0, (item.height() - GSL::cardHeight) / 2);
        return {item.left() + kHalfSpacing, y, int(ClipCard::width), GSL::cardHeight};
    }
    QStyleOptionViewItem cardOption(const QStyleOptionViewItem& option) const {
        QStyleOptionViewItem inner(option);
        inner.rect = card(option.rect).adjusted(-kCardGap, -kCardGap, kCardGap, kCardGap);
        return inner;
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {kHalfSpacing + int(ClipCard::width) + kHalfSpacing, std::max(GSL::cardHeight, strip_.viewport()->height())};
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
        cards_.paint(painter, inner, index);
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

private:
    GalleryStrip& strip_;
    ClipCardDelegate& cards_;
};

// ---- view

GalleryStrip::GalleryStrip(ClipViewContext& context, ActionsFor actionsFor, QWidget* parent)
    : QListView(parent), context_(context), store_(context, 2 * int(ClipCard::width)) {
    model_ = new GalleryStripModel(this);
    cards_ = new ClipCardDelegate(
        context_, store_, [this](const QModelIndex& index) { return model_->clipAt(index); }, std::move(actionsFor),
        GSL::cardHeight, false, this);
    delegate_ = new Delegate(*this, *cards_);
    setModel(model_);
    setItemDelegate(delegate_);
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
    ScrollEdgeFade::apply(*this);
    scrollSidewaysOnWheel(*this);

    connect(&store_, &CardPreviewStore::changed, viewport(), qOverload<>(&QWidget::update));
    connect(&context_.appIcons, &AppIconCache::iconFound, viewport(), qOverload<>(&QWidget::update));
    entryTick_.setInterval(16);
    connect(&entryTick_, &QTimer::timeout, this, [this] {
        viewport()->update();
        const double settle = Motion::smooth().settlingDuration().count() / 1000.0 + GSL::entryDelay(GSL::entryDelayCap);
        const double quick = Motion::quick().settlingDuration().count() / 1000.0;
        std::erase_if(inserted_, [quick](const auto& entry) { return entry.second.elapsed() / 1000.0 > quick; });
        if (entryClock_.elapsed() / 1000.0 > settle && inserted_.empty()) entryTick_.stop();
    });
}

GalleryStrip::~GalleryStrip() = default;

void GalleryStrip::setClips(std::vector<Clip> clips) {
    const bool animate = appeared_ && !context_.accessibility.reduceMotion();
    if (animate) {
        std::unordered_set<qint64> before;
        for (const Clip& clip : model_->clips()) before.insert(clip.id);
        for (const Clip& clip : clips) {
            if (before.contains(clip.id)) continue;
            inserted_[clip.id].start();
        }
        if (!inserted_.empty() && !entryTick_.isActive()) entryTick_.start();
    }
    const bool reset = clips.size() != model_->clips().size() ||
                       !std::equal(clips.begin(), clips.end(), model_->clips().begin(),
                                   [](const Clip& a, const Clip& b) { return a.id == b.id; });
    model_->setClips(std::move(clips));
    if (reset) doItemsLayout();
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
        pose.opacity = entry.opacity;
        pose.shiftX = entry.shiftX;
        const auto joined = inserted_.find(clipID);
        if (joined != inserted_.end()) {
            const double p = std::clamp(Motion::quick().position(joined->second.elapsed() / 1000.0), 0.0, 1.0);
            pose.opacity *= p;
            pose.scale = GSL::insertScale + (1 - GSL::insertScale) * p;
        }
    }
    return pose;
}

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
            const QPixmap picture = viewport()->grab(card);
            drag->setPixmap(picture.scaledToWidth(card.width() / 2, Qt::SmoothTransformation));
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
