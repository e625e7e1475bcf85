/*
 * Builds the small widgets and labels that clip views are put together from. The painted widgets
 * draw from their own members in paintEvent, while the free functions assemble standard Qt widgets
 * and return them for the caller to place. Both label functions take their font from pieceFont, so
 * sizes mean the same in each, and the composed cards are made from those labels. Widgets are
 * handed their parent on creation and are deleted with it; without one, the caller owns the
 * result.
 */
#include "ui/clip/ClipViewPieces.h"

#include <algorithm>

#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/chrome/WrappingLabel.h"

namespace tovra {

PictureView::PictureView(QImage image, int maxHeight, qreal radius, QWidget* parent)
    : QWidget(parent), image_(std::move(image)), maxHeight_(maxHeight), radius_(radius) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Layouts ask heightForWidth only when the size policy carries this flag, so overriding the
    // method alone is not enough.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The picture's own size, shrunk only when it is too tall: 1000x800 with a limit of 400 gives
// 500x400.
QSize PictureView::sizeHint() const {
    QSize size = image_.size();
    if (size.height() > maxHeight_) size.scale(size.width(), maxHeight_, Qt::KeepAspectRatio);
    return size;
}

int PictureView::heightForWidth(int width) const {
    // Also guards the division below against a width of zero.
    if (image_.isNull() || image_.width() == 0) return 0;
    const int fitted = static_cast<int>(std::ceil(double(width) * image_.height() / image_.width()));
    // The third bound keeps a small picture from being blown up to the full width: a 20x20 one at
    // width 300 would fit at 300 tall, but gets 80 (given a limit of at least that), and
    // paintEvent then draws it 80x80.
    return std::min({fitted, maxHeight_, std::max(image_.height(), 1) * 4});
}

void PictureView::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The widget can be given more height than the limit; the picture still stays within it and is
    // centred in the whole area.
    QSizeF fitted = QSizeF(image_.size()).scaled(QSizeF(width(), std::min(height(), maxHeight_)), Qt::KeepAspectRatio);
    QRectF target(QPointF(), fitted);
    target.moveCenter(QRectF(rect()).center());
    QPainterPath clip;
    clip.addRoundedRect(target, radius_, radius_);
    painter.setClipPath(clip);
    painter.drawImage(target, image_);
}

SpinnerView::SpinnerView(int side, QWidget* parent) : QWidget(parent), side_(side) {
    setFixedSize(side, side);
    setAccessibleName(QStringLiteral("Loading\u2026"));
    turn_.setInterval(33);
    connect(&turn_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 12) % 360;  // once a second at 30 frames
        update();
    });
}

void SpinnerView::showEvent(QShowEvent* event) {
    // The timer runs only between show and hide, so a hidden spinner causes no wakeups or
    // repaints. The angle is kept, and the arc goes on from where it stopped.
    turn_.start();
    QWidget::showEvent(event);
}

void SpinnerView::hideEvent(QHideEvent* event) {
    turn_.stop();
    QWidget::hideEvent(event);
}

void SpinnerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = std::max<qreal>(2, side_ / 10.0);
    // A stroke is centred on its path, so half the pen lies outside the ring; the inset of a whole
    // pen width keeps it from being clipped at the widget's edge.
    const QRectF ring = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    QColor track = Theme::primaryText();
    track.setAlphaF(0.12f);
    painter.setPen(QPen(track, pen));
    painter.drawEllipse(ring);
    QColor arc = Theme::primaryText();
    arc.setAlphaF(0.7f);
    painter.setPen(QPen(arc, pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. Negating the
    // growing angle turns the arc clockwise, and the positive span of 100 degrees trails behind
    // its leading end.
    painter.drawArc(ring, -angle_ * 16, 100 * 16);
}

SwatchView::SwatchView(QColor color, qreal radius, QColor border, QWidget* parent)
    : QWidget(parent), color_(color), radius_(radius), border_(border) {}

void SwatchView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius_, radius_);
    painter.fillPath(shape, color_);
    painter.setPen(QPen(border_, 1));
    // Moved in by half a pixel, the one-pixel stroke covers exactly the outermost row of pixels
    // instead of straddling the edge. The radius shrinks by the same half, so the border stays
    // parallel to the fill's corners.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_ - 0.5, radius_ - 0.5);
}

SwatchView* roundedPanel(qreal radius, qreal fillOpacity, qreal borderOpacity, QWidget* parent) {
    QColor fill(255, 255, 255);
    fill.setAlphaF(static_cast<float>(fillOpacity));
    QColor border(255, 255, 255);
    border.setAlphaF(static_cast<float>(borderOpacity));
    return new SwatchView(fill, radius, border, parent);
}

void makeQuietScrollArea(QAbstractScrollArea& scroll) {
    scroll.setFrameShape(QFrame::NoFrame);
    scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll.viewport()->setAutoFillBackground(false);
    // Type selectors in a Qt style sheet match subclasses too, so a class derived from
    // QPlainTextEdit also gets the clear background.
    scroll.setStyleSheet(QStringLiteral(
        "QScrollArea, QPlainTextEdit { background: transparent; }"
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 4px 2px 4px 0; }"
        "QScrollBar::handle:vertical { background: rgba(255,255,255,56); border-radius: 4px; min-height: 28px; }"
        "QScrollBar::handle:vertical:hover { background: rgba(255,255,255,90); }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
}

QWidget* makeDivider(qreal opacity, QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A plain QWidget paints no background of its own; with this on, Qt fills it with the
    // palette's Window colour set below.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    QColor color(255, 255, 255);
    // The opacity is relative, not the final alpha: 0.5 gives 0.12 and 1 gives 0.24.
    color.setAlphaF(static_cast<float>(0.12 * opacity / 0.5));
    palette.setColor(QPalette::Window, color);
    line->setPalette(palette);
    return line;
}

namespace {

QFont pieceFont(const QFont& base, qreal pointSize, QFont::Weight weight, bool monospaced) {
    QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : base;
    // The views' sizes are device-independent pixels.
    font.setPixelSize(qRound(pointSize));
    font.setWeight(weight);
    return font;
}

}  // namespace

QLabel* makeLabel(const QString& text, qreal pointSize, QFont::Weight weight, const QColor& color, bool selectable,
                  bool monospaced, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(pieceFont(label->font(), pointSize, weight, monospaced));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
    // By default a label guesses the format, and clip text that looks like markup would be
    // rendered as such; this shows it as written.
    label->setTextFormat(Qt::PlainText);
    if (selectable) label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

WrappingLabel* makeWrappingLabel(const QString& text, qreal pointSize, QFont::Weight weight, const QColor& color,
                                 Qt::Alignment alignment, bool selectable, bool monospaced, QWidget* parent) {
    // There is no label yet to take a font from, so this starts from the application's default
    // font.
    return new WrappingLabel(text, pieceFont(QFont(), pointSize, weight, monospaced), color, alignment, selectable,
                             parent);
}

QWidget* makeUnavailable(const QString& symbol, const QString& title, const QString& description, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(8);
    // Together with the stretch added last, this keeps the content vertically centred when the box
    // is taller than it needs.
    layout->addStretch();
    auto* icon = new QLabel(box);
    icon->setPixmap(SymbolIcon::pixmap(symbol, 34, secondaryColor(), box->devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto* heading = makeLabel(title, 15, QFont::Bold, Theme::primaryText(), false, false, box);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    auto* text = makeLabel(description, 11, QFont::Normal, secondaryColor(), false, false, box);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addStretch();
    return box;
}

// Nothing here does any redacting: the text is shown, and can be selected, just as it is passed
// in, so the caller must hand over the redacted preview and not the original.
QWidget* makeSensitiveCard(const QString& redactedPreview, int titlePixels, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addStretch();
    auto* icon = new QLabel(box);
    icon->setPixmap(SymbolIcon::pixmap(QStringLiteral("lock.shield"), 36, Theme::secret(), box->devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* title = makeLabel(QStringLiteral("Sensitive content"), titlePixels, QFont::DemiBold, Theme::primaryText(),
                            false, false, box);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    // A wrapping label, because a redacted secret may be one long run without spaces, which would
    // otherwise widen the card.
    auto* redacted =
        makeWrappingLabel(redactedPreview, 13, QFont::Normal, Theme::primaryText(), Qt::AlignHCenter, true, true, box);
    redacted->setObjectName(QStringLiteral("redactedPreview"));
    column->addWidget(redacted);
    auto* caption = makeLabel(QStringLiteral("Hidden in previews. Copy restores the original content."), 11,
                              QFont::Normal, secondaryColor(), false, false, box);
    caption->setAlignment(Qt::AlignCenter);
    caption->setWordWrap(true);
    column->addWidget(caption);
    column->addStretch();
    return box;
}

QColor secondaryColor() { return Theme::secondaryText(); }
QColor tertiaryColor() { return Theme::tertiaryText(); }
QColor quaternaryColor() {
    QColor color = Theme::primaryText();
    // Replaces the alpha of the primary text colour instead of multiplying it, so the result is a
    // quarter opaque whatever the theme's own alpha is.
    color.setAlphaF(0.25f);
    return color;
}

}  // namespace tovra
