/*
 * Shows clips as a scrolling column of painted tiles that glide, fade, react to the pointer and
 * can be pressed or dragged. setClips() is where data comes in: it takes the layout before and
 * after the model changes, and the motion works out from the two which tiles move and which leave.
 * Painting then asks the list for each tile's pose, hover, press and thumbnail by clip id, so this
 * state survives a change of rows. Clips that have left the model are kept aside until their fade
 * ends. The mouse handlers all find their tile through clipAtPoint(), which takes the running
 * motion into account.
 */
#include "ui/gallery/FloatingShelfList.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <unordered_set>
#include <utility>

#include "controller/ClipboardController.h"
#include "platform/AccessibilityPreferences.h"
#include "ui/chrome/Motion.h"
#include "ui/chrome/PressableButtonStyle.h"
#include "ui/chrome/Theme.h"
#include "ui/clip/ClipThumbnail.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/ThumbnailLoader.h"
#include "ui/gallery/FloatingShelfText.h"
#include "ui/gallery/GalleryWidgets.h"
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

// Every row is as wide as the tiles' own size (the list lays them out at that size).
int rowWidth() { return width - 2 * listInset; }

// Room for the full number of lines is kept even under a one-line preview. Tiles are therefore all
// equally high, which the uniform item sizes and the single row extent in layoutNow() rely on.
int textHeight() { return QFontMetrics(tileFont()).lineSpacing() * tileMaxLines; }

int tileHeight() { return tileInset + thumbnailSize + tileSpacing + textHeight() + tileInset; }

// Holds no state of its own: what changes from tile to tile is read from the list at each paint.
// The view calls paint() for rows in their place, while the list's paintEvent() calls paintTile()
// directly for tiles that leave or glide in.
class FloatingTileDelegate final : public QStyledItemDelegate {
public:
    FloatingTileDelegate(ClipViewContext& context, FloatingShelfList& list)
        : QStyledItemDelegate(&list), context_(context), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {rowWidth(), FloatingShelfList::rowHeight()};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const Clip* clip = list_.shelfModel().clipAt(index);
        if (clip == nullptr) return;
        paintTile(*painter, tileIn(option.rect), *clip, list_.tilePose(clip->id), list_.hoverAmount(clip->id),
                  list_.isPressed(clip->id));
    }

    // One tile in `tile` (its place), drawn in `pose`: moved down by its shift, scaled about
    // its centre and faded.
    void paintTile(QPainter& painter, QRectF tile, const Clip& clip, const ListChangeMotion::Pose& pose, qreal hover,
                   bool pressed) const {
        // Shifted before the centre is taken, so the scaling below is about the place where the
        // tile is drawn, not about its row.
        tile.translate(0, pose.shift);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        const PressableButtonStyle::Look press = PressableButtonStyle::look(pressed);
        // Motion and press multiply: a pose at 0.9 under a press look of 0.5 would be drawn at
        // 0.45.
        const qreal scale = pose.scale * press.scale;
        painter.setOpacity(pose.opacity * press.opacity);
        painter.translate(tile.center());
        painter.scale(scale, scale);
        painter.translate(-tile.center());

        const FloatingShelfText::TileLook look = FloatingShelfText::tileLook(hover);
        GalleryPaint::roundedRect(painter, tile, tileRadius, look.fill, look.border);

        const QRectF content = tile.adjusted(tileInset, tileInset, -tileInset, -tileInset);
        const QRectF square(content.center().x() - thumbnailSize / 2.0, content.top(), thumbnailSize, thumbnailSize);
        // Asking for the loader creates it at the first paint and marks it as used, so tiles that
        // were never painted have none.
        ThumbnailLoader& loader = list_.thumbnail(clip);
        ClipThumbnail::paintState(painter, square, context_, clip, loader.image(), loader.swatch());

        painter.setFont(tileFont());
        painter.setPen(Theme::secondaryText());
        const QStringList lines = tileTextLines(QString::fromStdString(clip.preview), tileFont(), static_cast<int>(content.width()), tileMaxLines);
        const QFontMetrics metrics(tileFont());
        qreal y = square.bottom() + tileSpacing;
        // A single line is centred under the thumbnail; several lines align left so that they read
        // as a block.
        const Qt::Alignment align = lines.size() > 1 ? Qt::AlignLeft : Qt::AlignHCenter;
        for (const QString& line : lines) {
            painter.drawText(QRectF(content.left(), y, content.width(), metrics.lineSpacing()), align | Qt::AlignTop,
                             line);
            y += metrics.lineSpacing();
        }
        painter.restore();
    }

    // Takes half the spacing off the row at the top and at the bottom. With a spacing of 6, a row
    // from 0 to 100 has its tile from 3 to 97, and the next tile starts at 103. Painting and hit
    // testing both use this, so they agree on where a tile is.
    static QRectF tileIn(const QRect& row) {
        const qreal gap = listSpacing / 2.0;
        return QRectF(row).adjusted(0, gap, 0, -gap);
    }

private:
    ClipViewContext& context_;
    FloatingShelfList& list_;
};

}  // namespace

// The accessible text is also what ControlTrace prints as the row's name, with the display text in
// its place when that is empty.
QVariant PinnedClipModel::roleData(const Clip& clip, int role) const {
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(clip.preview);
        case Qt::ToolTipRole:
            return FloatingShelfText::tileHelp(clip);
        case Qt::AccessibleTextRole:
            return FloatingShelfText::tileAccessibleName(clip);
        case Qt::UserRole:
            return QVariant::fromValue<qint64>(clip.id);
        default:
            return {};
    }
}

FloatingShelfList::FloatingShelfList(ClipViewContext& context, QWidget* parent)
    : QListView(parent),
      context_(context),
      drags_([&controller = context.controller](const Clip& clip) { return controller.loadItemProvider(clip); }),
      motion_(tileEntryScale) {
    setModel(&model_);
    // A view does not take ownership of its delegate; this one is a child of the list and goes
    // with it. paintEvent() casts the delegate back to this type, so no other kind may be set.
    setItemDelegate(new FloatingTileDelegate(context_, *this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, moves arrive only while a button is down and the hover would not follow
    // the pointer.
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // In pixels, because the view scrolls per pixel.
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
    motionClock_.start();
    motionTick_.setInterval(16);
    connect(&motionTick_, &QTimer::timeout, this, [this] {
        viewport()->update();
        // prune() answers whether anything still moves. The update above is only queued, so the
        // paint after the last tick already shows the tiles at rest.
        if (motion_.prune(motionClock_.elapsed())) return;
        motionTick_.stop();
        // The tiles that went have faded: their loaders go with them.
        for (const auto& [id, clip] : leaving_) thumbnails_.erase(id);
        leaving_.clear();
    });
}

FloatingShelfList::~FloatingShelfList() = default;

int FloatingShelfList::rowHeight() { return tileHeight() + listSpacing; }

// The origin is the top of the first row in viewport coordinates: scrolled down by 30, it is -30.
// setClips() calls this on both sides of the model change, so it must read the rows and the scroll
// position as they are at that moment.
ListChangeMotion::Layout FloatingShelfList::layoutNow() const {
    ListChangeMotion::Layout layout;
    layout.ids.reserve(model_.clips().size());
    for (const Clip& clip : model_.clips()) layout.ids.push_back(clip.id);
    layout.origin = -verticalOffset();
    layout.extent = rowHeight();
    layout.viewport = viewport()->height();
    return layout;
}

// The order matters: the old layout and the clips that may leave are taken while the model still
// holds them, then the rows change, then the motion compares both layouts. Loaders are dropped
// last, once it is known which tiles are still fading.
void FloatingShelfList::setClips(const std::vector<Clip>& clips) {
    const bool animate = !context_.accessibility.reduceMotion();
    const ListChangeMotion::Layout before = animate ? layoutNow() : ListChangeMotion::Layout{};
    // What a tile that goes needs to be drawn while it fades.
    std::unordered_map<qint64, Clip> previous;
    if (animate) {
        // Only the clips of rows that may leave are copied, not the whole list.
        for (int row : motion_.rowsThatMayLeave(before)) {
            if (row >= 0 && std::size_t(row) < model_.clips().size())
                previous.emplace(model_.clips()[std::size_t(row)].id, model_.clips()[std::size_t(row)]);
        }
    }
    std::unordered_set<qint64> now;
    for (const Clip& clip : clips) now.insert(clip.id);
    if (hovered_ && !now.contains(*hovered_)) hovered_.reset();
    // With the pressed clip gone, the release that follows finds nothing pressed and does not
    // count as a click.
    if (pressed_ && !now.contains(*pressed_)) pressed_.reset();
    showRows(clips);

    if (animate) {
        // change() gives the ids that now fade out; their clips move from the copies into
        // leaving_, where paintEvent() finds them.
        for (qint64 id : motion_.change(before, layoutNow(), motionClock_.elapsed())) {
            if (const auto found = previous.find(id); found != previous.end()) leaving_.insert_or_assign(id, found->second);
        }
    } else {
        motion_.clear();
    }
    std::erase_if(leaving_, [this](const auto& entry) { return !motion_.isGhost(entry.first); });
    // A tile that is fading still paints its thumbnail, so its loader stays although its clip is
    // no longer listed.
    std::erase_if(thumbnails_, [&](const auto& entry) { return !now.contains(entry.first) && !leaving_.contains(entry.first); });
    // Tiles keep their thumbnail loaders; a changed clip (a new preview) is shown as it is now.
    for (const Clip& clip : clips) {
        if (auto it = thumbnails_.find(clip.id); it != thumbnails_.end()) it->second.loader->setClip(clip);
    }
    if (motion_.running() && !motionTick_.isActive()) motionTick_.start();
    viewport()->update();
}

void FloatingShelfList::showRows(const std::vector<Clip>& rows) {
    // A reload (after every capture) keeps the place the user scrolled to.
    const int scrolled = verticalScrollBar()->value();
    model_.setClips(rows);
    // Laid out now and not later, so that the scroll bar has the range of the new rows before its
    // value is put back. A value beyond the new end is clamped: 500 becomes 300 when only 300 can
    // be scrolled. The layout taken next by setClips() reads this position.
    doItemsLayout();
    verticalScrollBar()->setValue(scrolled);
}

// The tile's place at rest, without any motion; empty for a row that does not exist.
QRect FloatingShelfList::tileRect(int row) const {
    const QModelIndex index = model_.index(row);
    if (!index.isValid()) return {};
    return FloatingTileDelegate::tileIn(visualRect(index)).toRect();
}

// One progress value serves two tiles: at 0.25 the tile just entered is at 0.25 and the one just
// left at 0.75.
qreal FloatingShelfList::hoverAmount(qint64 id) const {
    if (hovered_ && *hovered_ == id) return hoverProgress_;
    if (unhovered_ && *unhovered_ == id) return 1 - hoverProgress_;
    return 0;
}

ListChangeMotion::Pose FloatingShelfList::tilePose(qint64 id) const { return motion_.pose(id, motionClock_.elapsed()); }

// Where the leaving tiles are drawn now, in viewport coordinates. Each is shrunk about its centre:
// 100 by 80 at a scale of 0.5 becomes 50 by 40 around the same point. Ghosts without a kept clip
// are skipped, as they are in paintEvent().
std::vector<FloatingShelfList::LeavingTile> FloatingShelfList::leavingTiles() const {
    std::vector<LeavingTile> out;
    for (const ListChangeMotion::Ghost& ghost : motion_.ghosts(-verticalOffset(), motionClock_.elapsed())) {
        if (!leaving_.contains(ghost.id)) continue;
        const QRectF tile = FloatingTileDelegate::tileIn(QRect(0, qRound(ghost.position), rowWidth(), rowHeight()));
        const QSizeF size = tile.size() * ghost.pose.scale;
        out.push_back({ghost.id,
                       QRectF(tile.center().x() - size.width() / 2, tile.center().y() - size.height() / 2, size.width(),
                              size.height()),
                       ghost.pose.opacity});
    }
    return out;
}

// At rest the view paints alone. While tiles move there are three layers: leaving tiles below, the
// view's own rows in their poses, and on top the tiles whose row lies outside the viewport.
void FloatingShelfList::paintEvent(QPaintEvent* event) {
    if (!motion_.running()) {
        QListView::paintEvent(event);
        return;
    }
    const auto* tiles = static_cast<const FloatingTileDelegate*>(itemDelegate());
    const QRect area = viewport()->rect();
    {
        // Tiles that go fade under the others, where they stood.
        QPainter painter(viewport());
        for (const ListChangeMotion::Ghost& ghost : motion_.ghosts(-verticalOffset(), motionClock_.elapsed())) {
            const auto found = leaving_.find(ghost.id);
            if (found == leaving_.end()) continue;
            const QRect row(0, qRound(ghost.position), rowWidth(), rowHeight());
            if (!row.intersects(area)) continue;
            tiles->paintTile(painter, FloatingTileDelegate::tileIn(row), found->second, ghost.pose, 0, false);
        }
    }
    // The block above has ended its painter by now: the view opens its own on the viewport, and
    // only one may be active on it at a time.
    QListView::paintEvent(event);
    // Tiles gliding in from beyond the edge: their row is out of view, so the list skips them.
    QPainter painter(viewport());
    for (const ListChangeMotion::Moving& moving : motion_.moving()) {
        const QModelIndex index = model_.index(moving.row);
        const QRect place = visualRect(index);
        if (!index.isValid() || place.intersects(area)) continue;
        const ListChangeMotion::Pose pose = tilePose(moving.id);
        // In a viewport 400 high, a row at 420 with a shift of -60 is drawn at 360 and so shows,
        // although its place is out of view.
        if (!place.translated(0, qRound(pose.shift)).intersects(area)) continue;
        tiles->paintTile(painter, FloatingTileDelegate::tileIn(place), *model_.clipAt(index), pose, 0, false);
    }
}

// Room is made before the new loader goes in, so the one returned here cannot be among those
// dropped. The reference holds until that entry is erased, so use it at once and do not keep it.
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
    // The stamps are all different, as each use takes the next number. With 160 loaders stamped 1
    // to 160, the element at index 80 is 81, so 1 to 80 go and 80 loaders stay.
    std::nth_element(stamps.begin(), stamps.begin() + static_cast<long>(stamps.size() / 2), stamps.end());
    const quint64 median = stamps[stamps.size() / 2];
    std::erase_if(thumbnails_, [median](const auto& entry) { return entry.second.used < median; });
}

// indexAt() answers for the whole row, so the tile's own rectangle is checked as well: the gap
// between two tiles belongs to neither and counts as background.
const Clip* FloatingShelfList::clipAtPoint(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) return nullptr;
    const Clip* clip = model_.clipAt(index);
    if (clip == nullptr || !motion_.running()) return tileRect(index.row()).contains(point) ? clip : nullptr;
    // While tiles move, a press lands only on a tile drawn at its place, never on one that goes.
    for (const LeavingTile& tile : leavingTiles()) {
        if (tile.rect.contains(point)) return nullptr;
    }
    // The point must be on the tile both where it is drawn and where it will rest. A tile resting
    // at 100 to 200 and shifted by 30 answers only from 130 to 200.
    return tileRect(index.row()).translated(0, qRound(tilePose(clip->id).shift)).contains(point) &&
                   tileRect(index.row()).contains(point)
               ? clip
               : nullptr;
}

void FloatingShelfList::setHovered(std::optional<qint64> id) {
    // Each mouse move comes through here; without this check, moving within one tile would restart
    // the fade again and again.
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
    // Beside the tiles the shelf is its background, which moves the window: the press and the
    // moves that follow go on to the shelf's view.
    backgroundPress_ = event->button() == Qt::LeftButton && clip == nullptr;
    if (backgroundPress_) {
        event->ignore();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    // The clip is not null here: a left press beside the tiles has returned above.
    pressed_ = clip->id;
    pressPoint_ = event->position().toPoint();
    viewport()->update();
    event->accept();
}

void FloatingShelfList::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const Clip* under = clipAtPoint(point);
    setHovered(under ? std::optional<qint64>(under->id) : std::nullopt);
    if (backgroundPress_ && (event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    if (!pressed_ || !(event->buttons() & Qt::LeftButton)) return;
    // The distance is the sum of both directions: 6 across and 5 down make 11, which is a drag
    // when the threshold is 10.
    if ((point - pressPoint_).manhattanLength() < QApplication::startDragDistance()) return;
    // A drag: the press no longer counts as a click.
    const qint64 id = *pressed_;
    pressed_.reset();
    viewport()->update();
    // Found by the pressed id and not by the pointer, which may already be over another tile or
    // the gap.
    const auto found = std::find_if(clips().begin(), clips().end(), [id](const Clip& c) { return c.id == id; });
    if (found != clips().end()) drags_.drag({*found}, *this);
}

void FloatingShelfList::mouseReleaseEvent(QMouseEvent* event) {
    // The flag is cleared whichever button comes up, and a left release goes on to the parent as
    // its press did.
    if (std::exchange(backgroundPress_, false) && event->button() == Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (event->button() != Qt::LeftButton || !pressed_) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    const qint64 id = *pressed_;
    pressed_.reset();
    viewport()->update();
    const Clip* clip = clipAtPoint(event->position().toPoint());
    // Letting go beside the tile or over another one cancels the click.
    if (clip == nullptr || clip->id != id) return;
    const Clip pressed = *clip;  // the list may change while the press is handled
    if (onPress) onPress(pressed);
}

void FloatingShelfList::leaveEvent(QEvent* event) {
    // No more moves arrive once the pointer is outside, so the hover has to end here.
    setHovered(std::nullopt);
    QListView::leaveEvent(event);
}

}  // namespace tovra
