/*
 * Shows clips as a sideways-scrolling row of colour chips and copies a clip when its chip is
 * clicked. The model supplies clips and their texts, the delegate paints them, and the card
 * preview store supplies each colour once it is read; its change signal leads back to a repaint of
 * that chip. Hover, press and repaint state is kept by clip id, with rows_ translating to the
 * current row, so it survives a reload that moves clips. setClips must therefore rebuild rows_
 * whenever the clips change.
 */
#include "ui/gallery/PaletteStrip.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "controller/ClipboardController.h"
#include "ui/chrome/SidewaysWheel.h"
#include "ui/clip/CardPreviewStore.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/gallery/ScrollEdgeFade.h"
#include "ui/gallery/SwatchChip.h"
#include "ui/gallery/TileHover.h"

namespace tovra {
namespace {

// Chips sit 8 apart: a row is one chip's frame wide, and the frames of neighbours touch.
constexpr int rowWidth = SwatchChip::frame().width();
// About two screens of chips at rest on a doubled display.
constexpr int restingBytes = 8 * 1024 * 1024;

// Paints a chip in one of two ways: live through SwatchChip while it is hovered, springing back or
// pressed, otherwise from the strip's picture cache. The cache key holds no hover or press state,
// so such chips must not come from there.
class ChipDelegate final : public QStyledItemDelegate {
public:
    ChipDelegate(CardPreviewStore& store, PaletteStrip& strip) : QStyledItemDelegate(&strip), store_(store), strip_(strip) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return SwatchChip::frame(); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const Clip* clip = strip_.paletteModel().clipAt(index);
        if (clip == nullptr) return;
        // Painting a chip is what starts its colour's read.
        const CardPreviewStore::State& state = store_.state(*clip);
        const qreal hover = strip_.hoverAmount(clip->id);
        const bool pressed = strip_.isPressed(clip->id);
        if (hover > 0 || pressed) {
            SwatchChip::paint(*painter, option.rect.topLeft(), state.color, state.hex, hover, pressed);
            return;
        }
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(option.rect.topLeft(), strip_.restingChip(state.color, state.hex, ratio));
    }

private:
    CardPreviewStore& store_;
    PaletteStrip& strip_;
};

}  // namespace

// Announces just the two roles whose answers depend on the store; the pixels are left to
// repaintChip.
void PaletteModel::refresh(int row) {
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {Qt::ToolTipRole, Qt::AccessibleTextRole});
}

QVariant PaletteModel::roleData(const Clip& clip, int role) const {
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(clip.preview);
        case Qt::ToolTipRole:
        case Qt::AccessibleTextRole: {
            // Asks with loaded(), which may return null, so a clip that has not been read gets the
            // help text for a missing hex.
            const CardPreviewStore::State* state = store_.loaded(clip.id);
            return SwatchChip::help(state ? state->hex : std::nullopt);
        }
        case Qt::UserRole:
            return QVariant::fromValue<qint64>(clip.id);
        default:
            return {};
    }
}

PaletteStrip::PaletteStrip(ClipViewContext& context, CardPreviewStore& store, QWidget* parent)
    : QListView(parent), context_(context), store_(store), model_(store), resting_(restingBytes) {
    setModel(&model_);
    // The view does not take ownership of a delegate; the parent passed in its constructor ties it
    // to the strip.
    setItemDelegate(new ChipDelegate(store_, *this));
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    horizontalScrollBar()->setSingleStep(24);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, move events arrive only while a button is held, and plain hovering would
    // go unnoticed.
    setMouseTracking(true);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    setFixedHeight(SwatchChip::frame().height());
    ScrollEdgeFade::apply(*this);
    SidewaysWheel::apply(*this);
    // Nothing of the colours outlives a lock.
    connect(&context_.controller, &ClipboardController::isUnlockedChanged, this, [this] { resting_.clear(); });
    connect(&store_, &CardPreviewStore::changed, this, [this](qint64 id) {
        const auto row = rows_.find(id);
        // Ids the strip does not show have no row and are ignored.
        if (row == rows_.end()) return;
        model_.refresh(row->second);
        repaintChip(id);
    });
}

PaletteStrip::~PaletteStrip() = default;

// Replaces the clips and drops the hover, press and springs of ids that are gone, while those of
// remaining ids carry on. If an id occurs twice, emplace keeps its first row.
void PaletteStrip::setClips(std::vector<Clip> clips) {
    rows_.clear();
    for (std::size_t row = 0; row < clips.size(); ++row) rows_.emplace(clips[row].id, int(row));
    if (hovered_ && !rows_.contains(*hovered_)) setHovered(std::nullopt);
    if (pressed_ && !rows_.contains(*pressed_)) pressed_.reset();
    std::erase_if(hovers_, [this](const auto& entry) { return !rows_.contains(entry.first); });
    // A reload (after every capture) keeps the place the user scrolled to.
    const int scrolled = horizontalScrollBar()->value();
    model_.setClips(std::move(clips));
    // Lays the items out now so that the scroll bar has its new range; otherwise the value
    // restored next could be clamped to an outdated one. With fewer clips it ends at the new
    // maximum.
    doItemsLayout();
    horizontalScrollBar()->setValue(scrolled);
    viewport()->update();
}

QRect PaletteStrip::chipRect(int row) const {
    const QModelIndex index = model_.index(row);
    if (!index.isValid()) return {};
    const QRect frame = visualRect(index);
    return {frame.left() + SwatchChip::margin, frame.top() + SwatchChip::margin, SwatchChip::side, SwatchChip::side};
}

std::optional<QColor> PaletteStrip::color(qint64 id) const {
    const CardPreviewStore::State* state = store_.loaded(id);
    return state ? state->color : std::nullopt;
}

std::optional<QString> PaletteStrip::hex(qint64 id) const {
    const CardPreviewStore::State* state = store_.loaded(id);
    return state ? state->hex : std::nullopt;
}

// Returns the picture for a colour, hex and pixel ratio, drawing it on a miss. Clips with equal
// values share one entry, and a display with another ratio gets its own. The cost is four bytes
// per pixel: a 100 by 100 picture counts 40,000 bytes, so about 209 of them fit in the 8 MiB
// limit.
QPixmap PaletteStrip::restingChip(const std::optional<QColor>& color, const std::optional<QString>& hex, qreal pixelRatio) {
    const QString key = QStringLiteral("%1 %2 %3")
                            .arg(color ? color->name(QColor::HexArgb) : QStringLiteral("none"), hex.value_or(QString()))
                            .arg(pixelRatio);
    if (const QPixmap* kept = resting_.object(key)) return *kept;
    auto picture = std::make_unique<QPixmap>(SwatchChip::resting(color, hex, pixelRatio));
    // Copied before the insert, because the cache takes over the pointer and may delete an entry
    // at once if it exceeds the limit.
    const QPixmap made = *picture;
    const qint64 bytes = qint64(made.width()) * made.height() * 4;
    resting_.insert(key, picture.release(), bytes);
    return made;
}

// True once the store has an entry, even one still without a colour; settled() asks for more.
bool PaletteStrip::read(qint64 id) const { return store_.loaded(id) != nullptr; }

qreal PaletteStrip::hoverAmount(qint64 id) const {
    const auto found = hovers_.find(id);
    return found == hovers_.end() ? 0 : found->second->progress();
}

// Tells whether each chip in view has its colour or has failed to get one; while locked the answer
// is true without looking.
bool PaletteStrip::settled() const {
    if (!context_.controller.isUnlocked()) return true;
    const QRect view = viewport()->rect();
    // Starts at the row under the left edge instead of row 0. Were a frame 40 wide, an offset of
    // 100 would give row 2, which spans 80 to 119.
    for (int row = std::max(0, horizontalOffset() / rowWidth); row < model_.rowCount(); ++row) {
        const QRect frame = visualRect(model_.index(row));
        if (frame.left() >= view.right()) break;
        if (!frame.intersects(view)) continue;
        const CardPreviewStore::State* state = store_.loaded(clips()[std::size_t(row)].id);
        if (!state || (!state->color && !state->failed)) return false;
    }
    return true;
}

// indexAt accepts the whole frame, so the chipRect test makes the gaps between chips count as no
// chip.
std::optional<int> PaletteStrip::rowAt(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || !chipRect(index.row()).contains(point)) return std::nullopt;
    return index.row();
}

void PaletteStrip::repaintChip(qint64 id) {
    const auto row = rows_.find(id);
    if (row == rows_.end()) return;
    viewport()->update(visualRect(model_.index(row->second)));
}

// Moves the hover to another chip, or to none. Several springs can run at once, since a chip that
// was left keeps its entry in hovers_ until a later change of hover finds it at rest, or its clip
// goes.
void PaletteStrip::setHovered(std::optional<qint64> id) {
    if (id == hovered_) return;
    // Springs that have settled back at rest go; the chip that was hovered springs back.
    std::erase_if(hovers_, [](const auto& entry) { return !entry.second->hovering() && entry.second->progress() == 0; });
    if (hovered_) {
        if (const auto was = hovers_.find(*hovered_); was != hovers_.end()) was->second->setHovering(false);
    }
    hovered_ = id;
    viewport()->setCursor(id ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!id) return;
    std::unique_ptr<TileHover>& spring = hovers_[*id];
    // The callback holds the id, not the row, because a reload may move the clip. A spring still
    // on its way back is reused.
    if (!spring) spring = std::make_unique<TileHover>([this, chip = *id] { repaintChip(chip); });
    spring->setHovering(true);
}

void PaletteStrip::mousePressEvent(QMouseEvent* event) {
    const std::optional<int> row = rowAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !row) {
        QListView::mousePressEvent(event);
        return;
    }
    pressed_ = clips()[std::size_t(*row)].id;
    repaintChip(*pressed_);
    event->accept();
}

void PaletteStrip::mouseMoveEvent(QMouseEvent* event) {
    const std::optional<int> row = rowAt(event->position().toPoint());
    setHovered(row ? std::optional<qint64>(clips()[std::size_t(*row)].id) : std::nullopt);
}

// Copies only when press and release hit the same clip: pressing clip 7 and releasing over clip 9,
// or in a gap, just ends the pressed look. pressed_ is cleared before the repaint so that the chip
// is drawn unpressed.
void PaletteStrip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    const qint64 id = *pressed_;
    pressed_.reset();
    repaintChip(id);
    const std::optional<int> row = rowAt(event->position().toPoint());
    if (!row || clips()[std::size_t(*row)].id != id) return;
    // The clip's own stored items go to the clipboard, never the hex text; the gallery stays.
    const Clip clip = clips()[std::size_t(*row)];
    // Passes a local copy, which stays valid even if the strip's clips are replaced during the
    // call.
    context_.controller.copyToClipboard(clip);
}

void PaletteStrip::leaveEvent(QEvent* event) {
    // No move event follows once the pointer is outside, so the hover has to end here.
    setHovered(std::nullopt);
    QListView::leaveEvent(event);
}

}  // namespace tovra
