#include "ui/gallery/FloatingShelfList.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include "platform/AccessibilityPreferences.h"
#include "ui/chrome/Motion.h"
#include "ui/chrome/PressableButtonStyle.h"
#include "ui/chrome/Theme.h"
#include "ui/clip/ClipThumbnail.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/ThumbnailLoader.h"
#include "ui/gallery/FloatingShelfText.h"
#include "ui/gallery/TileTextLines.h"
#include "ui/library/LibraryDrag.h"

namespace tovra {
namespace {

using namespace FloatingShelfLayout;

// Loaders kept for tiles painted recently; scrolling far away lets older ones go.
constexpr int kThumbnailBudget = 160;

QFont tileFont() {
    QFont font;
    font.setPixelSize(tileTextSize);
    return font;
}

int textHeight() { return QFontMetrics(tileFont()).lineSpacing() * tileMaxLines; }

int tileHeight() { return tileInset + thumbnailSize + tileSpacing + textHeight() + tileInset; }

class FloatingTileDelegate final : public QStyledItemDelegate {
public:
    FloatingTileDelegate(ClipViewContext& context, FloatingShelfList& list)
        : QStyledItemDelegate(&list), context_(context), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {width - 2 * listInset, FloatingShelfList::rowHeight()};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const Clip* clip = list_.shelfModel().clipAt(index);
        if (clip == nullptr) return;
        const QRectF tile = tileIn(option.rect);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const FloatingShelfText::TileEntry entry = FloatingShelfText::tileEntry(list_.entryProgress(clip->id));
        const PressableButtonStyle::Look press = PressableButtonStyle::look(list_.isPressed(clip->id));
        const qreal scale = entry.scale * press.scale;
        painter->setOpacity(entry.opacity * press.opacity);
        painter->translate(tile.center());
        painter->scale(scale, scale);
        painter->translate(-tile.center());

        const FloatingShelfText::TileLook look = FloatingShelfText::tileLook(list_.hoverAmount(clip->id));
        QPainterPath shape;
        shape.addRoundedRect(tile, tileRadius, tileRadius);
        painter->fillPath(shape, look.fill);
        QPainterPath border;
        border.addRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), tileRadius - 0.5, tileRadius - 0.5);
        painter->setPen(QPen(look.border, 1));
        painter->drawPath(border);

        const QRectF content = tile.adjusted(tileInset, tileInset, -tileInset, -tileInset);
        const QRectF square(content.center().x() - thumbnailSize / 2.0, content.top(), thumbnailSize, thumbnailSize);
        ThumbnailLoader& loader = list_.thumbnail(*clip);
        ClipThumbnail::paintState(*painter, square, context_, *clip, loader.image(), loader.swatch());

        painter->setFont(tileFont());
        painter->setPen(Theme::secondaryText());
        const QStringList lines = tileTextLines(QString::fromStdString(clip->preview), tileFont(), static_cast<int>(content.width()), tileMaxLines);
        const QFontMetrics metrics(tileFont());
        qreal y = square.bottom() + tileSpacing;
        const Qt::Alignment align = lines.size() > 1 ? Qt::AlignLeft : Qt::AlignHCenter;
        for (const QString& line : lines) {
            painter->drawText(QRectF(content.left(), y, content.width(), metrics.lineSpacing()), align | Qt::AlignTop,
                              line);
            y += metrics.lineSpacing();
        }
        painter->restore();
    }

    static QRectF tileIn(const QRect& row) {
        const qreal gap = listSpacing / 2.0;
        return QRectF(row).adjusted(0, gap, 0, -gap);
    }

private:
    ClipViewContext& context_;
    FloatingShelfList& list_;
};

}  // namespace

void PinnedClipModel::setClips(std::vector<Clip> clips) {
    beginResetModel();
    clips_ = std::move(clips);
    endResetModel();
}

const Clip* PinnedClipModel::clipAt(const QModelIndex& index) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= static_cast<int>(clips_.size())) return nullptr;
    return &clips_[static_cast<std::size_t>(index.row())];
}

int PinnedClipModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(clips_.size());
}

QVariant PinnedClipModel::data(const QModelIndex& index, int role) const {
    const Clip* clip = clipAt(index);
    if (clip == nullptr) return {};
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(clip->preview);
        case Qt::ToolTipRole:
            return FloatingShelfText::tileHelp(*clip);
        case Qt::AccessibleTextRole:
            return FloatingShelfText::tileAccessibleName(*clip);
        case Qt::UserRole:
            return QVariant::fromValue<qint64>(clip->id);
        default:
            return {};
    }
}

FloatingShelfList::FloatingShelfList(ClipViewContext& context, QWidget* parent)
    : QListView(parent), context_(context) {
    setModel(&model_);
    setItemDelegate(new FloatingTileDelegate(context_, *this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(12);
    // The tiles sit 8 in from every side; the gap of each row gives 3 of that at the ends.
    const int ends = listInset - listSpacing / 2;
    setViewportMargins(listInset, ends, listInset, ends);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral(
        "QListView { background: transparent; }"
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(255,255,255,60); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));

    const Spring& snappy = Motion::snappy();
    hoverAnimation_.setStartValue(0.0);
    hoverAnimation_.setEndValue(1.0);
    hoverAnimation_.setDuration(static_cast<int>(snappy.duration(false).count()));
    hoverAnimation_.setEasingCurve(snappy.easingCurve());
    connect(&hoverAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        hoverProgress_ = value.toReal();
        viewport()->update();
    });
    connect(&entryAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        entryProgress_ = value.toReal();
        viewport()->update();
    });
    connect(&entryAnimation_, &QVariantAnimation::finished, this, [this] {
        entering_.clear();
        entryProgress_ = 1;
        if (leaving_.empty()) return;
        leaving_.clear();
        std::erase_if(thumbnails_, [this](const auto& entry) {
            return std::none_of(actual_.begin(), actual_.end(), [&](const Clip& c) { return c.id == entry.first; });
        });
        showRows(actual_);
    });
}

FloatingShelfList::~FloatingShelfList() = default;

int FloatingShelfList::rowHeight() { return tileHeight() + listSpacing; }

void FloatingShelfList::setClips(const std::vector<Clip>& clips) {
    std::set<qint64> before;
    for (const Clip& clip : actual_) before.insert(clip.id);
    std::set<qint64> now;
    entering_.clear();
    leaving_.clear();
    for (const Clip& clip : clips) {
        now.insert(clip.id);
        if (!before.contains(clip.id)) entering_.insert(clip.id);
    }
    const Spring& quick = Motion::quick();
    const auto duration = quick.duration(context_.accessibility.reduceMotion());
    // Tiles that go shrink and fade where they stood, then their rows close up.
    std::vector<Clip> shown = clips;
    if (duration.count() > 0) {
        for (std::size_t i = 0; i < actual_.size(); ++i) {
            if (now.contains(actual_[i].id)) continue;
            leaving_.insert(actual_[i].id);
            shown.insert(shown.begin() + static_cast<long>(std::min(i, shown.size())), actual_[i]);
        }
    }
    actual_ = clips;
    std::set<qint64> kept = now;
    kept.insert(leaving_.begin(), leaving_.end());
    if (hovered_ && !kept.contains(*hovered_)) hovered_.reset();
    if (pressed_ && !now.contains(*pressed_)) pressed_.reset();
    std::erase_if(thumbnails_, [&kept](const auto& entry) { return !kept.contains(entry.first); });
    // Tiles keep their thumbnail loaders; a changed clip (a new preview) is shown as it is now.
    for (const Clip& clip : clips) {
        if (auto it = thumbnails_.find(clip.id); it != thumbnails_.end()) it->second.loader->setClip(clip);
    }
    showRows(shown);

    entryAnimation_.stop();
    if ((entering_.empty() && leaving_.empty()) || duration.count() == 0) {
        entering_.clear();
        leaving_.clear();
        entryProgress_ = 1;
        return;
    }
    entryProgress_ = 0;
    entryAnimation_.setStartValue(0.0);
    entryAnimation_.setEndValue(1.0);
    entryAnimation_.setDuration(static_cast<int>(duration.count()));
    entryAnimation_.setEasingCurve(quick.easingCurve());
    entryAnimation_.start();
}

void FloatingShelfList::showRows(const std::vector<Clip>& rows) {
    // A reload (after every capture) keeps the place the user scrolled to.
    const int scrolled = verticalScrollBar()->value();
    model_.setClips(rows);
    doItemsLayout();
    verticalScrollBar()->setValue(scrolled);
}

QRect FloatingShelfList::tileRect(int row) const {
    const QModelIndex index = model_.index(row);
    if (!index.isValid()) return {};
    return FloatingTileDelegate::tileIn(visualRect(index)).toRect();
}

qreal FloatingShelfList::hoverAmount(qint64 id) const {
    if (hovered_ && *hovered_ == id) return hoverProgress_;
    if (unhovered_ && *unhovered_ == id) return 1 - hoverProgress_;
    return 0;
}

qreal FloatingShelfList::entryProgress(qint64 id) const {
    if (entering_.contains(id)) return entryProgress_;
    if (leaving_.contains(id)) return 1 - entryProgress_;
    return 1;
}

ThumbnailLoader& FloatingShelfList::thumbnail(const Clip& clip) {
    auto it = thumbnails_.find(clip.id);
    if (it == thumbnails_.end()) {
        dropUnusedThumbnails();
        Thumbnail entry;
        entry.loader = std::make_unique<ThumbnailLoader>(context_, thumbnailSize);
        connect(entry.loader.get(), &ThumbnailLoader::changed, viewport(), qOverload<>(&QWidget::update));
        entry.loader->setClip(clip);
        it = thumbnails_.emplace(clip.id, std::move(entry)).first;
    }
    it->second.used = ++paintStamp_;
    return *it->second.loader;
}

void FloatingShelfList::dropUnusedThumbnails() {
    if (thumbnails_.size() < kThumbnailBudget) return;
    // Drop the half painted longest ago; rows in view are painted again at once.
    std::vector<quint64> stamps;
    for (const auto& entry : thumbnails_) stamps.push_back(entry.second.used);
    std::nth_element(stamps.begin(), stamps.begin() + static_cast<long>(stamps.size() / 2), stamps.end());
    const quint64 median = stamps[stamps.size() / 2];
    std::erase_if(thumbnails_, [median](const auto& entry) { return entry.second.used < median; });
}

const Clip* FloatingShelfList::clipAtPoint(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) return nullptr;
    if (!tileRect(index.row()).contains(point)) return nullptr;
    return model_.clipAt(index);
}

void FloatingShelfList::setHovered(std::optional<qint64> id) {
    if (id == hovered_) return;
    unhovered_ = hovered_;
    hovered_ = id;
    hoverAnimation_.stop();
    hoverProgress_ = 0;
    hoverAnimation_.start();
    viewport()->update();
}

void FloatingShelfList::mousePressEvent(QMouseEvent* event) {
    const Clip* clip = clipAtPoint(event->position().toPoint());
    if (clip != nullptr && leaving_.contains(clip->id)) clip = nullptr;  // on its way out
    if (event->button() != Qt::LeftButton || clip == nullptr) {
        QListView::mousePressEvent(event);
        return;
    }
    pressed_ = clip->id;
    pressPoint_ = event->position().toPoint();
    viewport()->update();
    event->accept();
}

void FloatingShelfList::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const Clip* under = clipAtPoint(point);
    setHovered(under ? std::optional<qint64>(under->id) : std::nullopt);
    if (!pressed_ || !(event->buttons() & Qt::LeftButton)) return;
    if ((point - pressPoint_).manhattanLength() < QApplication::startDragDistance()) return;
    // A drag: the press no longer counts as a click.
    const qint64 id = *pressed_;
    pressed_.reset();
    viewport()->update();
    const auto found = std::find_if(clips().begin(), clips().end(), [id](const Clip& c) { return c.id == id; });
    if (found == clips().end() || !dragProvider) return;
    std::unique_ptr<QMimeData> data = LibraryDrag::mimeData({dragProvider(*found)});
    if (!data) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data.release());
    drag->exec(Qt::CopyAction);
}

void FloatingShelfList::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    const qint64 id = *pressed_;
    pressed_.reset();
    viewport()->update();
    const Clip* clip = clipAtPoint(event->position().toPoint());
    if (clip == nullptr || clip->id != id) return;
    const Clip pressed = *clip;  // the list may change while the press is handled
    if (onPress) onPress(pressed);
}

void FloatingShelfList::leaveEvent(QEvent* event) {
    setHovered(std::nullopt);
    QListView::leaveEvent(event);
}

}  // namespace tovra
