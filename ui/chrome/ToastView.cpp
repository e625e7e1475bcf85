/*
 * Measures and paints a toast: an icon and one line of text inside a rounded capsule. The
 * constructor fixes the widget's size from its content, capsuleRect and iconRect derive their
 * places from that size, and paintEvent draws into them. Later calls to setAppearance and
 * setAppIcon change only what is painted, so they schedule a repaint and leave the layout alone.
 */
#include "ui/chrome/ToastView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "ui/chrome/Shadow.h"
#include "ui/chrome/SourceIconPaint.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"

namespace tovra {

namespace {
const QString kFallbackAppSymbol = QStringLiteral("app.dashed");
// A 15-point symbol glyph is drawn a little taller than its point size.
constexpr int kSymbolBox = 17;
}  // namespace

ToastView::ToastView(ToastContent content, Backdrop backdrop, std::optional<QImage> appIcon, QWidget* parent)
    : QWidget(parent), content_(std::move(content)), backdrop_(backdrop), appIcon_(std::move(appIcon)) {
    // A null image counts as no icon, so an engaged appIcon_ always holds a picture that can be
    // drawn.
    if (appIcon_ && appIcon_->isNull()) appIcon_.reset();
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Needs content_ already set, since the size comes from its message and icon kind. The content
    // never changes afterwards, so the size is set only here.
    setFixedSize(sizeHint());
}

QFont ToastView::messageFont() {
    QFont font;
    font.setPixelSize(textPixelSize);
    font.setWeight(QFont::Medium);
    return font;
}

// Mirrors the choice paintEvent makes. A source other than the program itself reports the fallback
// symbol until an icon is set, then an empty string.
QString ToastView::shownSymbol() const {
    if (!content_.hasSource()) return content_.systemImage;
    return showsBrandMark() || appIcon_ ? QString() : kFallbackAppSymbol;
}

bool ToastView::showsBrandMark() const {
    return content_.hasSource() && SourceIconPaint::isOwn(content_.sourceBundleID);
}

// Stays true once an icon has been set; hasAppIcon tells whether one is still lacking.
bool ToastView::wantsAppIcon() const { return content_.hasSource() && !showsBrandMark(); }

void ToastView::setAppIcon(QImage icon) {
    if (icon.isNull()) return;
    appIcon_ = std::move(icon);
    update();
}

QRectF ToastView::iconRect() const {
    const QRectF capsule = capsuleRect();
    const QSize icon = iconSize();
    return QRectF(capsule.left() + horizontalPadding, capsule.center().y() - icon.height() / 2.0, icon.width(),
                  icon.height());
}

QSize ToastView::iconSize() const {
    // Depends on whether a source is named, not on whether its icon is there, so an icon that
    // arrives late fits the box already laid out.
    const int side = content_.hasSource() ? appIconSize : kSymbolBox;
    return {side, side};
}

QSize ToastView::sizeHint() const {
    const QFontMetricsF metrics(messageFont());
    const qreal textWidth = metrics.horizontalAdvance(content_.message);
    const qreal rowHeight = std::max<qreal>(iconSize().height(), metrics.height());
    const qreal width = horizontalPadding * 2 + iconSize().width() + spacing + textWidth;
    const qreal height = verticalPadding * 2 + rowHeight;
    return QSize(static_cast<int>(std::ceil(width)) + margin * 2, static_cast<int>(std::ceil(height)) + margin * 2);
}

QRectF ToastView::capsuleRect() const {
    return QRectF(rect()).adjusted(margin, margin, -margin, -margin);
}

void ToastView::setAppearance(qreal progress) {
    appearance_ = progress;
    update();
}

void ToastView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // Entrance: from 98 % (anchored at the top centre), 3 px higher and invisible, to rest.
    const qreal p = appearance_;
    // Past 1 the scale and offset overshoot too: at 1.05 the capsule is 1.001 times its size and
    // 0.15 px below rest, while the opacity is held at 1.
    const QRectF capsule = capsuleRect();
    const qreal scale = entranceScale + (1 - entranceScale) * p;
    painter.setOpacity(std::clamp<qreal>(p, 0, 1));
    // The transforms apply to points in reverse order: the top centre moves to the origin, is
    // scaled there, then moves back with the offset. Scaling alone would pull the capsule towards
    // the widget's corner.
    painter.translate(capsule.center().x(), capsule.top() + entranceOffsetY * (1 - p));
    painter.scale(scale, scale);
    painter.translate(-capsule.center().x(), -capsule.top());

    QPainterPath shape;
    // A radius of half the height makes both ends full half circles.
    shape.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    if (backdrop_ == Backdrop::translucent) {
        shadow_.paint(painter, shape, QColor::fromRgbF(0, 0, 0, static_cast<float>(shadowOpacity)), shadowRadius,
                      QPointF(0, shadowOffsetY));
    }
    FrostedSurface::paintBackdrop(painter, shape, backdrop_);

    const QFontMetricsF metrics(messageFont());
    const qreal centreY = capsule.center().y();
    const QRectF iconRect = this->iconRect();
    if (content_.hasSource()) {
        // The source application as every badge shows it.
        SourceIconPaint::paint(painter, iconRect, content_.sourceBundleID, appIcon_ ? &*appIcon_ : nullptr,
                               kFallbackAppSymbol);
    } else {
        SymbolIcon::paint(painter, iconRect, content_.systemImage, Theme::accent());
    }

    painter.setFont(messageFont());
    painter.setPen(Theme::primaryText());
    // The extra pixel is slack against rounding: in a capsule 163 wide with a 17-pixel symbol, the
    // text gets 163 - 18 - 35 - 9 + 1 = 102 pixels.
    const QRectF textRect(iconRect.right() + spacing, centreY - metrics.height() / 2,
                          capsule.right() - horizontalPadding - iconRect.right() - spacing + 1, metrics.height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, content_.message);
}

}  // namespace tovra
