/*
 * Turns symbol names into tinted pixmaps and icons, either from drawings made in code or from SVG
 * files in the resources. paint() and icon() both go through pixmap(), which looks in QPixmapCache
 * and renders only what it does not find there. Rendering tries drawnSymbols() first, then
 * svgResource(), which looks the name up in symbolMap(). Both tables are built on first use and
 * stay unchanged afterwards. A name found in neither gives a transparent pixmap, cached like the
 * others.
 */
#include "ui/chrome/SymbolIcon.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <cmath>
#include <functional>
#include <numbers>

namespace tovra {

namespace {

const QString kMapResource = QStringLiteral(":/tovra/symbols/symbols.map");
const QString kIconPrefix = QStringLiteral(":/tovra/bootstrap/");

// symbols.map, read once from the resources: symbol name -> bootstrap icon name.
const QHash<QString, QString>& symbolMap() {
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> result;
        QFile file(kMapResource);
        // The initialiser runs once, so a map that cannot be opened stays empty until the program
        // ends; the symbols drawn in code still work.
        if (!file.open(QIODevice::ReadOnly)) return result;
        for (const QByteArray& rawLine : file.readAll().split('\n')) {
            // Trimming also drops a carriage return, so either kind of line ending is read.
            const QString line = QString::fromUtf8(rawLine).trimmed();
            if (line.isEmpty() || line.startsWith(u'#')) continue;
            const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
            // A line without exactly two fields is skipped, and a name listed twice takes the
            // later icon.
            if (fields.size() == 2) result.insert(fields[0], fields[1]);
        }
        return result;
    }();
    return map;
}

// A five-pointed star in a 16 × 16 box, like the set's own "star".
QPainterPath starPath() {
    QPainterPath path;
    // Below the middle of the box, since the star reaches 7.6 up but its lower points only about
    // 6.1 down: it spans roughly 1.0 to 14.7.
    const QPointF centre(8, 8.6);
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36° apart, points on the outer radius and notches on the inner one. The
        // first angle is -90°, straight up, as y grows downwards.
        const double radius = i % 2 == 0 ? 7.6 : 3.3;
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const QPointF point(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        if (i == 0) path.moveTo(point);
        else path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

// Outlines are drawn round-jointed and round-capped, unfilled.
void useOutlinePen(QPainter& painter, const QColor& tint, qreal width) {
    QPen pen(tint, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
}

void drawStarSlash(QPainter& painter, const QColor& tint) {
    useOutlinePen(painter, tint, 1.3);
    QPainterPath slash;
    slash.moveTo(1.5, 1.5);
    slash.lineTo(14.5, 14.5);
    // The outline stops short of the slash on both sides so the two read apart.
    QPainterPathStroker gap;
    // The slash is 1.3 wide, so a band of 3.4 leaves (3.4 - 1.3) / 2 = 1.05 clear on each side of
    // it.
    gap.setWidth(3.4);
    QPainterPath everything;
    everything.addRect(QRectF(0, 0, 16, 16));
    // The clip is for the star alone. The slash lies within the band cut out, so the clip has to
    // be lifted before it is drawn.
    painter.save();
    painter.setClipPath(everything.subtracted(gap.createStroke(slash)));
    painter.drawPath(starPath());
    painter.restore();
    painter.drawPath(slash);
}

void drawAppDashed(QPainter& painter, const QColor& tint) {
    QPen pen(tint, 1.2);
    // Dash lengths count in pen widths: at 1.2 the dashes are 2.4 long and the gaps 1.92. Flat
    // caps keep the gaps at that length, where round ones would eat 0.6 from each end.
    pen.setDashPattern({2.0, 1.6});
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // With half the pen's width added, the stroke covers 0.5 to 15.5 and stays inside the 16 × 16
    // box.
    painter.drawRoundedRect(QRectF(1.1, 1.1, 13.8, 13.8), 3.4, 3.4);
}

// A round-capped bar from `from` to `to`, as a filled outline.
QPainterPath capsule(QPointF from, QPointF to, double width) {
    QPainterPath line;
    line.moveTo(from);
    line.lineTo(to);
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(line).simplified();
}

// A raised open hand, palm to the viewer, thumb on the left (the set has none). Wide fingers
// touch, so the outline is a mitten whose fingers are parted by lines.
QPainterPath raisedHandPath(double fingerWidth) {
    // Neighbouring fingers stand 2.4 apart, the last pair 2.35. A finger width of 2.4 therefore
    // makes them touch, while 1.75 leaves gaps of about 0.65 that part them without lines.
    constexpr double fingerX[4] = {5.15, 7.55, 9.95, 12.3};
    constexpr double fingerTop[4] = {3.0, 1.7, 2.3, 3.9};
    QPainterPath hand;
    // Each line starts half a width below the finger's top because the round cap adds that much
    // back: for top 3.0 and width 2.4 it starts at 4.2. It ends at 9.0, well inside the palm,
    // which begins at 7.5, so the union has no gap.
    for (int i = 0; i < 4; ++i)
        hand = hand.united(capsule({fingerX[i], fingerTop[i] + fingerWidth / 2}, {fingerX[i], 9.0}, fingerWidth));
    hand = hand.united(capsule({2.5, 7.2}, {5.0, 11.2}, fingerWidth + 0.1));
    // The palm's upper corners follow the outer edges of the first and last finger, so they still
    // meet when the finger width changes.
    const double left = fingerX[0] - fingerWidth / 2;
    const double right = fingerX[3] + fingerWidth / 2;
    QPainterPath palm;
    palm.moveTo(left, 7.5);
    palm.lineTo(right, 7.5);
    palm.lineTo(right, 10.4);
    palm.cubicTo(right, 13.6, 11.4, 15.2, 8.6, 15.2);
    palm.cubicTo(6.4, 15.2, 5.2, 14.2, 4.2, 12.6);
    palm.lineTo(3.6, 11.6);
    palm.lineTo(left, 9.5);
    palm.closeSubpath();
    // Merged into one outline, so that stroking it does not draw the edges where the parts
    // overlap.
    return hand.united(palm).simplified();
}

void drawRaisedHandFill(QPainter& painter, const QColor& tint) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawPath(raisedHandPath(1.75));
}

void drawRaisedHand(QPainter& painter, const QColor& tint) {
    useOutlinePen(painter, tint, 1.1);
    painter.drawPath(raisedHandPath(2.4));
    // The lines run midway between neighbouring fingers, as (5.15 + 7.55) / 2 = 6.35, from near
    // the tips down into the palm.
    for (const QPointF valley : {QPointF(6.35, 3.4), QPointF(8.75, 3.4), QPointF(11.15, 4.4)})
        painter.drawLine(valley, QPointF(valley.x(), 8.2));
}

using Drawer = std::function<void(QPainter&, const QColor&)>;

const QHash<QString, Drawer>& drawnSymbols() {
    // Each drawer works in a 16 × 16 box that pixmap() scales to the size wanted. An entry here
    // takes precedence over one of the same name in the map.
    static const QHash<QString, Drawer> drawn{
        {QStringLiteral("star.slash"), drawStarSlash},
        {QStringLiteral("app.dashed"), drawAppDashed},
        {QStringLiteral("hand.raised"), drawRaisedHand},
        {QStringLiteral("hand.raised.fill"), drawRaisedHandFill},
    };
    return drawn;
}

}  // namespace

const QStringList& SymbolIcon::knownNames() {
    // A list of names only: one added here still needs a drawer or a line in symbols.map before it
    // shows anything.
    static const QStringList names{
        // kinds
        "textformat", "textformat.alt", "globe", "envelope", "video", "photo", "doc",
        "chevron.left.forwardslash.chevron.right", "paintpalette", "square.on.circle",
        // toasts and source badges
        "checkmark.circle.fill", "exclamationmark.triangle.fill", "command", "app.dashed",
        // clip actions and rows
        "star", "star.fill", "star.slash", "pin", "pin.fill", "trash", "eye", "eye.slash.fill",
        "doc.on.doc", "doc.on.clipboard", "doc.fill", "square.on.square", "ellipsis", "pencil", "plus",
        "plus.circle.fill", "minus.circle", "xmark", "xmark.circle.fill", "checkmark", "checkmark.seal.fill",
        "wand.and.stars", "link", "chevron.right", "arrow.up.forward.app", "arrow.down.doc",
        "arrow.triangle.2.circlepath", "square.and.arrow.down", "square.and.arrow.down.on.square.fill",
        "text.badge.plus", "textformat.size", "list.bullet", "magnifyingglass", "tray",
        "tray.and.arrow.down.fill", "play.fill", "play.rectangle", "pause.fill", "photo.fill",
        "paintpalette.fill", "bolt.fill", "lightbulb.fill",
        // panels, library, gallery, shelf
        "square.grid.2x2", "square.grid.2x2.fill", "rectangle.grid.2x2", "sidebar.right", "square.stack",
        "square.stack.3d.up.fill", "folder.fill", "folder.badge.plus", "folder.fill.badge.plus",
        "slider.horizontal.3", "gearshape", "power",
        // screenshots, security, onboarding
        "camera", "camera.fill", "camera.viewfinder", "lock.fill", "lock.open.fill", "lock.shield",
        "internaldrive", "keyboard", "hand.raised", "hand.raised.fill", "hand.tap.fill", "cursorarrow.motionlines",
        "person.crop.circle.badge.checkmark", "sparkles", "macwindow"};
    return names;
}

bool SymbolIcon::contains(const QString& name) {
    return symbolMap().contains(name) || drawnSymbols().contains(name);
}

std::optional<QString> SymbolIcon::svgResource(const QString& name) {
    const auto it = symbolMap().constFind(name);
    // A symbol drawn only in code has no resource. The path returned is not checked here; pixmap()
    // leaves the picture empty when the file does not load.
    if (it == symbolMap().constEnd()) return std::nullopt;
    return kIconPrefix + *it + QStringLiteral(".svg");
}

void SymbolIcon::paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& tint) {
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The longer side, rounded up to a whole number, sets the size: a rectangle of 10.4 × 13 gets
    // a 13 × 13 square about its centre, which reaches past its narrower sides.
    const int size = static_cast<int>(std::ceil(std::max(rect.width(), rect.height())));
    const QPixmap image = pixmap(name, size, tint, dpr);
    const QRectF square(rect.center().x() - size / 2.0, rect.center().y() - size / 2.0, size, size);
    // The source rectangle is in the pixmap's own pixels, which size() gives, so the whole picture
    // fills the square at any ratio.
    painter.drawPixmap(square, image, QRectF(QPointF(0, 0), image.size()));
}

QIcon SymbolIcon::icon(const QString& name, const QColor& tint, int size) {
    QIcon result;
    // Two densities, so that QIcon can pick a sharp picture for ordinary and for high-density
    // screens.
    result.addPixmap(pixmap(name, size, tint, 1.0));
    result.addPixmap(pixmap(name, size, tint, 2.0));
    return result;
}

QPixmap SymbolIcon::pixmap(const QString& name, int size, const QColor& tint, qreal devicePixelRatio) {
    // The key must name everything the picture depends on; an input left out would bring back a
    // picture made for another value. The tint is written with its alpha.
    const QString key = QStringLiteral("tovra-symbol:%1:%2:%3:%4")
                            .arg(name)
                            .arg(size)
                            .arg(tint.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) return cached;

    // At least 1, since an image without pixels is null and cannot be painted on. Size 16 at ratio
    // 1.5 gives 24.
    const int pixels = std::max(1, static_cast<int>(std::lround(size * devicePixelRatio)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter's scope closes before the image is converted, so the drawing is finished by
        // then.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (const auto drawn = drawnSymbols().constFind(name); drawn != drawnSymbols().constEnd()) {
            painter.scale(pixels / 16.0, pixels / 16.0);
            (*drawn)(painter, tint);
        } else if (const auto resource = svgResource(name)) {
            QSvgRenderer renderer(*resource);
            if (renderer.isValid()) {
                QSizeF fitted = renderer.viewBoxF().size();
                // Without a usable view box there is no aspect ratio to keep, so a square one is
                // assumed.
                if (fitted.isEmpty()) fitted = QSizeF(16, 16);
                // A 16 × 12 view box at 32 pixels becomes 32 × 24, drawn with 4 pixels free above
                // and below.
                fitted.scale(pixels, pixels, Qt::KeepAspectRatio);
                renderer.render(&painter, QRectF((pixels - fitted.width()) / 2, (pixels - fitted.height()) / 2,
                                                 fitted.width(), fitted.height()));
                // Recolour: keep the icon's coverage, take the tint's colour.
                painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
                painter.fillRect(image.rect(), tint);
            }
        }
    }
    QPixmap result = QPixmap::fromImage(image);
    // Set after the painting, which counts in raw pixels; from here a 32 pixel picture at ratio 2
    // measures 16.
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

}  // namespace tovra
