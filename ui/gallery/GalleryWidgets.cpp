/*
 * Paints the gallery's small controls and turns their input into signals. The shared drawing
 * helpers at the top supply fonts, tints, capsules and the pressed look, and the round buttons,
 * the pills and the empty state draw through them. A pill receives its data whole through setPill,
 * which also resizes it and may start a count roll; each tick of that roll feeds the size and the
 * painting through the same two fields, countFrom_ and countProgress_. Drops and the delete menu
 * change nothing here: the pill only emits signals and leaves the work to whoever is connected.
 */
#include "ui/gallery/GalleryWidgets.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QVariantAnimation>

#include <cmath>

#include "controller/ClipRef.h"
#include "ui/chrome/BrandMark.h"
#include "ui/chrome/CountRoll.h"
#include "ui/chrome/MachinedCircle.h"
#include "ui/chrome/Motion.h"
#include "ui/chrome/PixelCopy.h"
#include "ui/chrome/PressableButtonStyle.h"
#include "ui/chrome/Shadow.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/gallery/GalleryState.h"

namespace tovra {

// Sized in pixels rather than points, so text keeps its proportion to the fixed pixel paddings
// used in these widgets.
QFont GalleryPaint::font(int pixelSize, QFont::Weight weight) {
    QFont f;
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

QColor GalleryPaint::white(qreal alpha) {
    QColor c(Qt::white);
    c.setAlphaF(float(alpha));
    return c;
}

// Runs corner to corner in the coordinates of `rect`, so it must be given the rectangle of the
// shape it fills. As a brush it is not a solid pattern, which sends roundedRect down its direct
// path.
QLinearGradient GalleryPaint::accentGradient(const QRectF& rect) {
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, Theme::accentSoft());
    gradient.setColorAt(0.5, Theme::accent());
    gradient.setColorAt(1, Theme::accentDeep());
    return gradient;
}

namespace {

void drawRoundedRect(QPainter& painter, const QRectF& rect, qreal radius, const QBrush& fill, const QColor& outline) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, radius, radius);
    // A fully transparent outline means fill only.
    if (outline.alpha() == 0) return;
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Qt::NoBrush);
    // A pen 1 wide straddles its path, so the path is moved in by half of that and the stroke
    // stays inside `rect`. The radius shrinks by the same half to keep the corners concentric:
    // radius 5 strokes at 4.5.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
}

}  // namespace

void GalleryPaint::roundedRect(QPainter& painter, const QRectF& rect, qreal radius, const QBrush& fill,
                               const QColor& outline) {
    // An antialiased rounded shape has spans enough for Qt's raster engine to hand its fill to
    // its thread pool and wait for it, each time a pill or a field repaints (a count changed, a
    // caret blinked). Drawn pixel for pixel, a solid one is copied from a picture of it, made
    // once for where it falls within a device pixel.
    const QTransform& device = painter.deviceTransform();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The picture only fits a painter that moves and scales by exactly the device pixel ratio.
    // Gradients, rotation and any further scaling, such as a pill drawn pressed at a scale other
    // than 1, are drawn directly, and so is an empty rectangle, which would give a pixmap without
    // size.
    if (fill.style() != Qt::SolidPattern || device.type() > QTransform::TxScale || device.m11() != ratio ||
        device.m22() != ratio || rect.isEmpty()) {
        drawRoundedRect(painter, rect, radius, fill, outline);
        return;
    }
    const QPointF at = device.map(rect.topLeft());
    // The fraction of a device pixel at which the shape starts, always from 0 up to but not
    // including 1; floor keeps that true for negative positions too. At ratio 2 with no offset, a
    // left edge at 10.25 maps to 20.5 and gives 0.5.
    const QPointF phase(at.x() - std::floor(at.x()), at.y() - std::floor(at.y()));
    const QSizeF size = rect.size() * ratio;
    const bool smooth = painter.testRenderHint(QPainter::Antialiasing);
    // The key must hold everything the picture depends on, in device pixels where scale matters. A
    // new drawing parameter left out of it would bring back a picture made for another look. The
    // prefix keeps these entries apart from others in the application-wide cache.
    const QString key = QStringLiteral("tovra.roundedRect:%1:%2:%3:%4:%5:%6:%7:%8:%9")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(phase.x())
                            .arg(phase.y())
                            .arg(radius * ratio)
                            .arg(fill.color().rgba())
                            .arg(outline.rgba())
                            .arg(smooth)
                            .arg(ratio);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        // Rounded up after adding the phase, so a shape that starts partway into a pixel keeps its
        // last, partly covered column and row.
        picture = QPixmap(int(std::ceil(phase.x() + size.width())), int(std::ceil(phase.y() + size.height())));
        picture.fill(Qt::transparent);
        QPainter onto(&picture);
        onto.setRenderHint(QPainter::Antialiasing, smooth);
        // The phase is in device pixels, so it is applied before the scale; the other way round it
        // would be multiplied by the ratio.
        onto.translate(phase);
        onto.scale(ratio, ratio);
        drawRoundedRect(onto, QRectF(QPointF(), rect.size()), radius, fill, outline);
        onto.end();
        // Set only after painting: a painter opened on a pixmap that already had the ratio would
        // scale by it a second time.
        picture.setDevicePixelRatio(ratio);
        QPixmapCache::insert(key, picture);
    }
    // Taking the phase back off lands the picture on a whole device pixel. For the edge at 10.25
    // with phase 0.5 and ratio 2, it goes to 10.0, device pixel 20.
    PixelCopy::draw(painter, rect.topLeft() - phase / ratio, picture);
}

void GalleryPaint::capsule(QPainter& painter, const QRectF& rect, const QBrush& fill, const QColor& outline) {
    roundedRect(painter, rect, rect.height() / 2, fill, outline);
}


// ---- round buttons

GalleryCircleButton::GalleryCircleButton(QString symbol, QString help,
                                         int symbolSize, QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)), symbolSize_(symbolSize) {
    setToolTip(help);
    setAccessibleName(help);
    setFixedSize(30, 30);
    // Without a focus policy a click leaves keyboard focus where it was, for instance in the
    // search field.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

// Scales about the button's centre by moving it to the origin and back. The transform and opacity
// stay on the painter, so this has to come before whatever should look pressed.
void GalleryPaint::pressLook(QPainter& painter, const QAbstractButton& button) {
    const PressableButtonStyle::Look look = PressableButtonStyle::look(button.isDown());
    const QPointF centre = QRectF(button.rect()).center();
    painter.translate(centre);
    painter.scale(look.scale, look.scale);
    painter.translate(-centre);
    painter.setOpacity(look.opacity);
}

void GalleryCircleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    GalleryPaint::pressLook(painter, *this);
    const QRectF disc(0, 0, 30, 30);
    QColor tint = Theme::primaryText();
    if (isCheckable() && isChecked()) {
        QPainterPath circle;
        // One pixel smaller on each side than the 30 pixel button.
        circle.addEllipse(disc.adjusted(1, 1, -1, -1));
        QColor glow = Theme::accent();
        glow.setAlphaF(0.35f);
        paintDropShadow(painter, circle, glow, 4, QPointF(0, 1));
        painter.setPen(Qt::NoPen);
        painter.setBrush(GalleryPaint::accentGradient(disc));
        painter.drawPath(circle);
        tint = Theme::onAccent();
    } else {
        MachinedCircle::paint(painter, disc.center(), 30);
    }
    const qreal s = symbolSize_;
    // Centres the symbol on the disc: a size of 14 gives a box from 8 to 22.
    SymbolIcon::paint(painter, QRectF(15 - s / 2, 15 - s / 2, s, s), symbol_, tint);
}

// ---- pills

namespace {
constexpr int kPillPadX = 13, kPillPadY = 7, kPillSpacing = 6;
}

// The initialiser for titleWidth_ reads titleMetrics_ and pill_, so both must stay declared ahead
// of it in the class. The pill's size is fixed to its hint, and every later change of content has
// to set it again.
GalleryPillButton::GalleryPillButton(GalleryPill pill, QWidget* parent)
    : QAbstractButton(parent),
      pill_(std::move(pill)),
      titleMetrics_(GalleryPaint::font(13, QFont::Medium)),
      digitMetrics_(GalleryPaint::font(12, QFont::Medium)),
      titleWidth_(titleMetrics_.horizontalAdvance(pill_.title)) {
    setText(pill_.title);
    setAccessibleName(pill_.title);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAcceptDrops(pill_.acceptsClipDrops);
    setFixedSize(sizeHint());
}

// Replaces the pill's content and rolls the number only if `animate` is set and both the old and
// the new count exist and differ; otherwise the new count and width show at once. The old count
// and title are read first, because the move overwrites them.
void GalleryPillButton::setPill(GalleryPill pill, bool animate) {
    const std::optional<qint64> was = pill_.count;
    if (pill.title != pill_.title) titleWidth_ = titleMetrics_.horizontalAdvance(pill.title);
    pill_ = std::move(pill);
    setText(pill_.title);
    setAccessibleName(pill_.title);
    setAcceptDrops(pill_.acceptsClipDrops);
    // An animation stopped before its end does not emit finished, so the roll's state is cleared
    // by hand here. If a roll from 5 to 6 is cut short by a 7, the next one starts from 6, the
    // last count set, not from what was on screen.
    if (countRoll_) countRoll_->stop();
    countFrom_.reset();
    countProgress_ = 1;
    if (animate && was && pill_.count && *was != *pill_.count) {
        // Created on the first roll and reused after that; the pill owns it as its parent.
        if (!countRoll_) {
            countRoll_ = new QVariantAnimation(this);
            countRoll_->setStartValue(0.0);
            countRoll_->setEndValue(1.0);
            countRoll_->setDuration(int(Motion::snappy().duration(false).count()));
            countRoll_->setEasingCurve(Motion::snappy().easingCurve());
            connect(countRoll_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
                countProgress_ = value.toReal();
                setFixedSize(sizeHint());
                update();
            });
            // With countFrom_ cleared, sizeHint and paintCount go back to the plain number.
            connect(countRoll_, &QVariantAnimation::finished, this, [this] {
                countFrom_.reset();
                countProgress_ = 1;
                setFixedSize(sizeHint());
                update();
            });
        }
        countFrom_ = was;
        countProgress_ = 0;
        countRoll_->start();
    }
    // At the start of a roll the progress is 0, so this still yields the old number's width and
    // the pill does not jump.
    setFixedSize(sizeHint());
    update();
}

// Measured with fonts and a title width kept from before: a count rolling after a copy asks
// for the size on every frame.
QSize GalleryPillButton::sizeHint() const {
    // With a symbol, a title 40 wide and a count 14 wide, the width is 40 + 17 + 20 + 26 = 103.
    // paintEvent walks the same sums from left to right, so the two must change together.
    int w = titleWidth_;
    if (!pill_.symbol.isEmpty()) w += 11 + kPillSpacing;
    if (pill_.count) {
        int count = digitMetrics_.horizontalAdvance(QString::number(*pill_.count));
        if (countFrom_) {
            // The pill widens or narrows with the rolling number.
            const int from = digitMetrics_.horizontalAdvance(QString::number(*countFrom_));
            // From 7 to 14 wide at half progress gives 10.5, rounded to 11. The clamp keeps an
            // easing value outside 0 to 1 from taking the width past either number's.
            count = qRound(from + (count - from) * std::clamp(countProgress_, 0.0, 1.0));
        }
        w += kPillSpacing + count;
    }
    return {w + 2 * kPillPadX, titleMetrics_.height() + 2 * kPillPadY};
}

void GalleryPillButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    GalleryPaint::pressLook(painter, *this);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The chosen pill's fill is the row's sliding highlight, drawn beneath.
    if (!pill_.isOn) GalleryPaint::capsule(painter, r, GalleryPaint::white(0.06), GalleryPaint::white(0.08));
    const QColor fg = pill_.isOn ? QColor(Qt::black) : Theme::primaryText();
    qreal x = kPillPadX;
    if (!pill_.symbol.isEmpty()) {
        SymbolIcon::paint(painter, QRectF(x, (height() - 11) / 2.0, 11, 11), pill_.symbol, fg);
        x += 11 + kPillSpacing;
    }
    painter.setFont(GalleryPaint::font(13, QFont::Medium));
    painter.setPen(fg);
    // The spare pixel keeps the title's last glyph from being clipped by its own measured width.
    painter.drawText(QRectF(x, 0, titleWidth_ + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, pill_.title);
    x += titleWidth_ + kPillSpacing;
    if (pill_.count) paintCount(painter, x);
}

void GalleryPillButton::paintCount(QPainter& painter, qreal x) {
    painter.setFont(GalleryPaint::font(12, QFont::Medium));
    painter.setPen(pill_.isOn ? QColor(0, 0, 0, 128) : Theme::secondaryText());
    const QString to = QString::number(*pill_.count);
    const QString from = countFrom_ ? QString::number(*countFrom_) : to;
    // With no roll running both texts are equal and the progress is 1. The flag before it is true
    // only while rolling towards a larger number.
    CountRoll::paint(painter, QRectF(x, 0, width() - x, height()), from, to, countFrom_ && *pill_.count > *countFrom_,
                     countProgress_);
}

void GalleryPillButton::contextMenuEvent(QContextMenuEvent* event) {
    // The base class ignores the event, which lets it travel on to the parent widget.
    if (!pill_.hasDeleteMenu) return QAbstractButton::contextMenuEvent(event);
    auto* menu = new QMenu(this);
    // popup returns at once, so the menu lives on the heap and deletes itself when closed; if the
    // pill goes first, it takes the menu along as its child.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* remove = menu->addAction(GalleryHeaderText::deleteCollection);
    connect(remove, &QAction::triggered, this, &GalleryPillButton::deleteRequested);
    menu->popup(event->globalPos());
}

// Reads one clip reference per line, all or nothing: blank lines are skipped, but a single line
// that does not decode rejects the whole drop. Order and duplicates are kept, and a returned list
// is never empty, so callers need only test for a value.
std::optional<std::vector<qint64>> droppedClipIDs(const QMimeData* data) {
    if (!data || !data->hasFormat(ClipRef::mimeType)) return std::nullopt;
    std::vector<qint64> ids;
    for (const QByteArray& line : data->data(ClipRef::mimeType).split('\n')) {
        if (line.trimmed().isEmpty()) continue;
        const std::optional<ClipRef> ref = ClipRef::decode(line);
        if (!ref) return std::nullopt;
        ids.push_back(ref->id);
    }
    if (ids.empty()) return std::nullopt;
    return ids;
}

void GalleryPillButton::dragEnterEvent(QDragEnterEvent* event) {
    // No highlight while a drag hovers: the pill only says it takes the drop.
    if (droppedClipIDs(event->mimeData())) event->acceptProposedAction();
}

void GalleryPillButton::dragMoveEvent(QDragMoveEvent* event) {
    if (droppedClipIDs(event->mimeData())) event->acceptProposedAction();
}

// Decodes the data again rather than keeping a result from the hover, and emits nothing if it does
// not hold clip references.
void GalleryPillButton::dropEvent(QDropEvent* event) {
    const auto ids = droppedClipIDs(event->mimeData());
    if (!ids) return;
    event->acceptProposedAction();
    emit dropped(*ids);
}

// ---- empty state

GalleryEmptyState::GalleryEmptyState(QWidget* parent) : QWidget(parent) {}

void GalleryEmptyState::setTitle(const QString& title) {
    // Setting the same title again costs no repaint; the hints below are guarded the same way.
    if (title_ == title) return;
    title_ = title;
    update();
}

void GalleryEmptyState::setHints(std::vector<GalleryKeyHint> hints) {
    if (hints_ == hints) return;
    hints_ = std::move(hints);
    update();
}

void GalleryEmptyState::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont titleFont = GalleryPaint::font(13);
    const QFont keyFont = GalleryPaint::font(11, QFont::DemiBold);
    const QFont labelFont = GalleryPaint::font(11);
    const QFontMetrics titleMetrics(titleFont), keyMetrics(keyFont), labelMetrics(labelFont);
    const qreal mark = GalleryLayout::emptyMarkSize;
    const qreal keyHeight = keyMetrics.height() + 4;
    // Mark, title and hint row with the two gaps between them, measured first so the whole block
    // can be centred vertically. `y` then moves down by these same amounts.
    const qreal total = mark + GalleryLayout::emptySpacing + titleMetrics.height() + GalleryLayout::emptySpacing + keyHeight;
    qreal y = (height() - total) / 2;

    painter.setOpacity(GalleryLayout::emptyMarkOpacity);
    BrandMark::paint(painter, QPointF((width() - mark) / 2, y), mark);
    painter.setOpacity(1);
    y += mark + GalleryLayout::emptySpacing;

    painter.setFont(titleFont);
    painter.setPen(Theme::secondaryText());
    // Leaves 18 pixels free on each side and cuts a long title in the middle, so its beginning and
    // end stay readable.
    const QString title = titleMetrics.elidedText(title_, Qt::ElideMiddle, width() - 36);
    painter.drawText(QRectF(0, y, width(), titleMetrics.height()), Qt::AlignCenter, title);
    y += titleMetrics.height() + GalleryLayout::emptySpacing;

    // The hints, centred as one row.
    const auto& hints = hints_;
    std::vector<qreal> widths;
    qreal row = 0;
    for (const GalleryKeyHint& hint : hints) {
        // Key text with 6 pixels of padding on each side, a gap of 5, then the label. The drawing
        // loop below places its parts with the same numbers.
        const qreal w = keyMetrics.horizontalAdvance(hint.keys) + 12 + 5 + labelMetrics.horizontalAdvance(hint.label);
        widths.push_back(w);
        row += w;
    }
    // Spacing goes only between hints: three hints have two gaps.
    row += GalleryLayout::hintsSpacing * qreal(hints.size() - 1);
    qreal x = (width() - row) / 2;
    for (std::size_t i = 0; i < hints.size(); ++i) {
        const QRectF key(x, y, keyMetrics.horizontalAdvance(hints[i].keys) + 12, keyHeight);
        GalleryPaint::roundedRect(painter, key, 5, GalleryPaint::white(0.07), GalleryPaint::white(0.1));
        painter.setFont(keyFont);
        painter.setPen(Theme::primaryText());
        painter.drawText(key, Qt::AlignCenter, hints[i].keys);
        painter.setFont(labelFont);
        painter.setPen(Theme::tertiaryText());
        painter.drawText(QRectF(key.right() + 5, y, labelMetrics.horizontalAdvance(hints[i].label) + 1, keyHeight),
                         Qt::AlignVCenter | Qt::AlignLeft, hints[i].label);
        x += widths[i] + GalleryLayout::hintsSpacing;
    }
}

}  // namespace tovra
