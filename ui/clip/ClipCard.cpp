/*
 * Lays out and paints one clip card, with the preview on top and a meta row below, and builds its
 * two menus. geometry() turns the card's rectangle, clip and load state into the rectangles that
 * paint() draws into and Geometry::hit() answers from. wrapLines() serves both painting and
 * previewText(), so the reported lines are the drawn ones. The load state is only read, except for
 * the scaled picture paintPreview() keeps in it. Fonts and age texts sit in static caches without
 * a lock, so calls must stay on one thread.
 */
#include "ui/clip/ClipCard.h"

#include <algorithm>
#include <array>

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QLinearGradient>
#include <QMenu>
#include <QPointer>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include "ui/chrome/BandedFill.h"
#include "ui/chrome/ClipFormat.h"
#include "ui/chrome/MenuText.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/clip/ClipThumbnail.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/ClipViewPieces.h"
#include "ui/clip/ClipViewText.h"
#include "ui/clip/PanelQuickLookCenter.h"
#include "ui/clip/SourceBadge.h"

namespace tovra::ClipCard {
namespace {

// Fonts are asked for on every card of every frame: built once per size and weight.
QFont font(qreal points, QFont::Weight weight = QFont::Normal, bool monospaced = false) {
    // The key packs the rounded size from bit 32, the weight from bit 1 and the monospaced flag in
    // bit 0, so 12 and 12.3 share one entry. The application font is read when an entry is made;
    // sizes already cached keep the one they were built from.
    static QHash<quint64, QFont> made;
    const quint64 key = (quint64(qRound(points)) << 32) | (quint64(weight) << 1) | (monospaced ? 1 : 0);
    auto it = made.constFind(key);
    if (it != made.constEnd()) return *it;
    QFont f = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QApplication::font();
    f.setPixelSize(qRound(points));
    f.setWeight(weight);
    made.insert(key, f);
    return f;
}

QColor white(qreal opacity) {
    QColor c(255, 255, 255);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}
QColor black(qreal opacity) {
    QColor c(0, 0, 0);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

// Lines of wrapped text never narrower than this: a band too narrow for words is skipped.
constexpr qreal narrowestLine = 48;

// Whether `line` ends where a line may break (or at the end of the text), not inside a word.
bool breaksAtWordBoundary(const QTextLine& line, QTextBoundaryFinder& breaks) {
    const int end = line.textStart() + line.textLength();
    if (end >= breaks.string().size()) return true;
    breaks.setPosition(end);
    return breaks.isAtBoundary();
}

// `text` wrapped into `rect`: at most `maxLines` lines that fit its height, each beside
// `avoid` where they meet it (or below it when too little room is left there, or a word
// too long for it), the last one ending in one ellipsis when text remains.
std::vector<TextLine> wrapLines(const QRectF& rect, const QString& text, const QFont& f, int maxLines,
                                const QRectF& avoid) {
    // Works down the rectangle: y is settled and checked before a line is taken from the layout.
    // `end` is the text position after the last line kept, so text that found no room leaves it
    // short of the text's length, which is what asks for the ellipsis.
    const QFontMetricsF metrics(f);
    QTextLayout layout(text, f);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    std::vector<TextLine> lines;
    int end = 0;
    qreal y = rect.top();
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    layout.beginLayout();
    while (static_cast<int>(lines.size()) < maxLines) {
        qreal width = rect.width();
        // A line meets the bar when it overlaps it both in height and in width. Room is counted
        // only to the left of the bar, so `avoid` has to stand at the right side of `rect`.
        const bool beside = !avoid.isEmpty() && y < avoid.bottom() && y + metrics.height() > avoid.top() &&
                            avoid.left() < rect.right() && avoid.right() > rect.left();
        if (beside) {
            const qreal room = avoid.left() - rect.left();
            // With `avoid` starting 40 into the rectangle, 40 is less than 48, so y jumps to its
            // bottom and the loop tries again. There `beside` is false, so this cannot repeat.
            if (room < narrowestLine) {
                y = avoid.bottom();
                continue;
            }
            width = std::min(width, room);
        }
        if (y + metrics.height() > rect.bottom() + 0.5) break;
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (beside && !breaksAtWordBoundary(line, breaks)) {
            // A word too long for the room beside the bar would be cut in two ("example.co",
            // "m"): the line goes below the bar instead, where it has the whole width.
            y = avoid.bottom();
            width = rect.width();
            if (y + metrics.height() > rect.bottom() + 0.5) break;
            // Setting the width again breaks the same line anew from the same start, so no text is
            // lost between the two tries.
            line.setLineWidth(width);
        }
        QString piece = text.mid(line.textStart(), line.textLength());
        // The break's own spaces and line ends are not drawn.
        while (!piece.isEmpty() && piece.back().isSpace()) piece.chop(1);
        lines.push_back({piece, QRectF(rect.left(), y, width, metrics.height()), metrics.ascent(), 0});
        end = line.textStart() + line.textLength();
        y += metrics.lineSpacing();
    }
    layout.endLayout();
    if (!lines.empty() && end < text.size()) {
        // One ellipsis: ours when it fits after the line, else the one eliding puts in its place.
        TextLine& last = lines.back();
        last.text = metrics.elidedText(last.text + QChar(0x2026), Qt::ElideRight, last.rect.width());
    }
    // Measured last, so the advance belongs to the text as drawn, without trailing spaces and with
    // any ellipsis.
    for (TextLine& line : lines) line.advance = metrics.horizontalAdvance(line.text);
    return lines;
}

void drawLines(QPainter& painter, const std::vector<TextLine>& lines, const QFont& f, const QColor& color) {
    painter.setFont(f);
    painter.setPen(color);
    for (const TextLine& line : lines) painter.drawText(QPointF(line.rect.left(), line.rect.top() + line.ascent), line.text);
}

void drawFallback(QPainter& painter, const QRectF& area, ClipViewContext& context, const Clip& clip) {
    const QFont label = font(11);
    const qreal total = 26 + 6 + QFontMetricsF(label).height();
    QRectF badge(0, 0, 26, 26);
    badge.moveCenter(QPointF(area.center().x(), area.center().y() - total / 2 + 13));
    SourceBadge::paint(painter, badge, context.appIcons, clip);
    painter.setFont(label);
    painter.setPen(secondaryColor());
    painter.drawText(QRectF(area.left(), badge.bottom() + 6, area.width(), QFontMetricsF(label).height()),
                     Qt::AlignHCenter | Qt::AlignTop, kindLabel(clip));
}

// What lies inside `rect` but outside its rounded shape, corner by corner: each the corner's
// square less its quarter of the ellipse that QPainterPath::addRoundedRect draws there.
std::array<QPainterPath, 4> outsideCorners(const QRectF& rect, qreal radius) {
    // Each path runs from the tip to `along`, a quarter turn counterclockwise, and back. `along`
    // must be the arc's own starting point, or arcTo would add a joining line. At the top left
    // with radius 10, the arc starts 10 right of the tip and ends 10 below it.
    const qreal d = 2 * radius;
    struct Corner {
        QPointF tip, along;  // the rectangle's corner, and where the arc starts from it
        QRectF ellipse;
        qreal startAngle;
    };
    const Corner corners[4] = {
        {rect.topLeft(), {rect.left() + radius, rect.top()}, {rect.left(), rect.top(), d, d}, 90},
        {rect.topRight(), {rect.right(), rect.top() + radius}, {rect.right() - d, rect.top(), d, d}, 0},
        {rect.bottomLeft(), {rect.left(), rect.bottom() - radius}, {rect.left(), rect.bottom() - d, d, d}, 180},
        {rect.bottomRight(), {rect.right() - radius, rect.bottom()}, {rect.right() - d, rect.bottom() - d, d, d}, 270},
    };
    std::array<QPainterPath, 4> out;
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i].moveTo(corners[i].tip);
        out[i].lineTo(corners[i].along);
        out[i].arcTo(corners[i].ellipse, corners[i].startAngle, 90);
        out[i].closeSubpath();
    }
    return out;
}

void drawPlaceholder(QPainter& painter, const QRectF& area) {
    BandedFill::draw(painter, area, [&] { painter.fillRect(area, white(0.04)); });
    QRectF spinner(0, 0, 14, 14);
    spinner.moveCenter(area.center());
    painter.setPen(QPen(white(0.6), 1.6, Qt::SolidLine, Qt::RoundCap));
    // drawArc counts sixteenths of a degree, counterclockwise from three o'clock: this starts at
    // twelve and runs 270 degrees clockwise, which leaves the upper left quarter open.
    painter.drawArc(spinner, 90 * 16, -270 * 16);
}

// Where the hover bar's buttons stand on the preview (its top right), with a little room
// around them: the preview's text flows beside and below it, so the bar never covers words.
QRectF barArea(const QRectF& area) {
    constexpr qreal room = 6;
    // Repeats the sums geometry() uses for its three buttons, measured from the same top right
    // corner. A button added or moved there has to be carried over here, or text would run under
    // the bar.
    const qreal buttons = 3 * actionSize + 2 * barSpacing;
    return QRectF(area.right() - barMargin - buttons - room, area.top(), buttons + barMargin + room,
                  barMargin + actionSize + room / 2);
}

QFont textCardFont(bool code) { return code ? font(12, QFont::Normal, true) : font(13); }

std::vector<TextLine> textCardLines(const QRectF& area, const Clip& clip) {
    const QString text = clip.preview.empty() ? QStringLiteral("Empty") : QString::fromStdString(clip.preview);
    return wrapLines(area.adjusted(12, 12, -12, -12), text, textCardFont(clip.kind == ClipKind::code), 6, barArea(area));
}

void drawTextCard(QPainter& painter, const QRectF& area, const Clip& clip) {
    drawLines(painter, textCardLines(area, clip), textCardFont(clip.kind == ClipKind::code), Theme::primaryText());
}

// The link card's text block: the title row (site icon and title of at most two lines),
// then 7 points below it the second row.
struct LinkBlock {
    QRectF block;
    QRectF icon;
    std::vector<TextLine> title;
    qreal secondRowTop = 0;
};
QFont linkTitleFont() { return font(13, QFont::Medium); }
LinkBlock linkBlock(const QRectF& area, const QString& title, bool picture) {
    LinkBlock b;
    // For an area 200 by 150 at the origin without a picture, the block is 172 by 124 at (14, 14);
    // the title starts at 39 (14 + 18 + 7) and ends at the block's right edge, 186. An area too
    // low for the block gives it height 0, and the title gets no lines.
    const qreal top = picture ? area.top() + 79 + 8 : area.top() + 14;
    b.block = QRectF(area.left() + 14, top, area.width() - 28, std::max<qreal>(0, area.bottom() - 12 - top));
    b.icon = QRectF(b.block.left(), b.block.top(), 18, 18);
    const QFont titleFont = linkTitleFont();
    const QRectF titleRect(b.icon.right() + 7, b.block.top(), b.block.width() - 25, b.block.height());
    b.title = wrapLines(titleRect, title, titleFont, 2, barArea(area));
    // A title that starts below the hover bar takes its site icon along.
    if (!b.title.empty()) b.icon.moveTop(b.title.front().rect.top());
    const qreal lineSpacing = QFontMetricsF(titleFont).lineSpacing();
    // Measured from the block's top, so a title pushed below the bar pushes the second row down
    // too. With a line spacing of 16, one line counts as the icon's 18 and puts the row 25 below
    // the block's top; two lines put it at 39.
    const qreal titleHeight = b.title.empty() ? lineSpacing : b.title.back().rect.top() - b.block.top() + lineSpacing;
    b.secondRowTop = b.block.top() + std::max<qreal>(18, titleHeight) + 7;
    return b;
}

QRectF loadButtonRect(const QRectF& area, const Clip& clip, const CardPreviewStore::State& state) {
    if (clip.kind != ClipKind::link || state.website) return {};
    const QFont f = font(10);
    const QString text = ClipViewText::cardPreviewButton(state.previewLoading, state.previewFailed);
    const qreal w = QFontMetricsF(f).horizontalAdvance(text) + 16;
    const qreal h = QFontMetricsF(f).height() + 4;
    // Laid out with the title drawLinkCard() uses while there is no website, so both arrive at the
    // same second row; the two calls must keep agreeing. The button's width follows its label,
    // which depends on the load state.
    const LinkBlock b = linkBlock(area, ClipViewText::cardHost(clip), false);
    return QRectF(area.right() - 14 - w, b.secondRowTop - 2, w, h);
}

void drawLinkCard(QPainter& painter, const QRectF& area, ClipViewContext& context, const Clip& clip,
                  const CardPreviewStore::State& state) {
    const QString host = ClipViewText::cardHost(clip);
    const bool picture = state.websiteImage.has_value();
    if (picture) {
        const QRectF band(area.left(), area.top(), area.width(), 79);
        painter.save();
        painter.setClipRect(band);
        // Scaled to cover the band and centred, with the clip cutting the rest: a 320 by 180
        // picture in a band 200 wide becomes 200 by 112.5 and loses 16.75 at the top and at the
        // bottom.
        QSizeF filled = QSizeF(state.websiteImage->size()).scaled(band.size(), Qt::KeepAspectRatioByExpanding);
        QRectF target(QPointF(), filled);
        target.moveCenter(band.center());
        painter.drawImage(target, *state.websiteImage);
        painter.restore();
    }
    const QString title = state.website ? state.website->title : host;
    const LinkBlock b = linkBlock(area, title, picture);
    // Title row: the thumbnail (site icon or badge) and the title.
    ClipThumbnail::paintState(painter, b.icon, context, clip, state.siteIcon, std::nullopt);
    drawLines(painter, b.title, linkTitleFont(), Theme::primaryText());
    const QRectF& block = b.block;
    const QFont small = font(10);
    painter.setFont(small);
    painter.setPen(secondaryColor());
    if (state.website) {
        painter.drawText(QRectF(block.left(), b.secondRowTop, block.width(), QFontMetricsF(small).height()),
                         Qt::AlignLeft | Qt::AlignTop, QFontMetricsF(small).elidedText(host, Qt::ElideRight, block.width()));
        return;
    }
    const QRectF button = loadButtonRect(area, clip, state);
    const qreal room = std::max<qreal>(0, button.left() - block.left() - 6);
    painter.drawText(QRectF(block.left(), button.top(), room, button.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(small).elidedText(QStringLiteral("Website preview"), Qt::ElideRight, room));
    // A running load, or a clip marked as holding a secret, dims the button. Only the look changes
    // here: hit() still answers loadPreview, so the click's handler has to decide for itself.
    const bool enabled = !state.previewLoading && !clip.containedSecret;
    QColor tint = Theme::accent();
    if (!enabled) tint.setAlphaF(0.4f);
    SymbolIcon::paint(painter, QRectF(button.left(), button.center().y() - 5, 10, 10), QStringLiteral("photo"), tint);
    painter.setPen(tint);
    painter.drawText(button.adjusted(14, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     ClipViewText::cardPreviewButton(state.previewLoading, state.previewFailed));
}

void drawAction(QPainter& painter, const QRectF& rect, const QString& symbol, const std::optional<QColor>& tint,
                qreal glyphScale = 1) {
    // Painted from back to front: a dark rim one point lower, the dark disc, a light veil, a thin
    // ring, then the symbol. The ring is inset by half its pen width to stay inside the disc. Only
    // the symbol follows `glyphScale`: 1.2 draws it 14.4 wide in an unchanged circle.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(black(0.35));
    painter.drawEllipse(rect.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setBrush(black(0.5));
    painter.drawEllipse(rect);
    painter.setBrush(white(0.08));
    painter.drawEllipse(rect);
    painter.setPen(QPen(white(0.16), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    QRectF glyph(0, 0, 12 * glyphScale, 12 * glyphScale);
    glyph.moveCenter(rect.center());
    SymbolIcon::paint(painter, glyph, symbol, tint.value_or(QColor(Qt::white)));
    painter.restore();
}

}  // namespace

QString ageText(Timestamp capturedAt) {
    using namespace std::chrono;
    // Keyed by the second of capture, each entry holding the minute its text was made in. It is
    // reused until the clock's minute changes: second 1010 and second 1019 both fall in minute 16,
    // while 1020 begins minute 17 and the text is made anew. A text can lag by almost a minute.
    static QHash<qint64, std::pair<qint64, QString>> made;
    const Timestamp now = Timestamp::clock::now();
    const qint64 captured = duration_cast<seconds>(capturedAt.time_since_epoch()).count();
    const qint64 minute = duration_cast<minutes>(now.time_since_epoch()).count();
    auto it = made.find(captured);
    if (it != made.end() && it->first == minute) return it->second;
    // The whole cache goes once it holds more than 4096 texts, and later paints fill it again.
    // `it` is no longer valid after this and must not be used below.
    if (made.size() > 4096) made.clear();
    const QString text = ClipFormat::relativeTime(capturedAt, now);
    made.insert(captured, {minute, text});
    return text;
}

// Points off the card are turned away first, then the buttons are tried before the card that
// contains them. The answer doesn't depend on hovering, so the bar's three buttons take points
// even while the bar isn't drawn.
Hit Geometry::hit(const QPointF& point) const {
    if (!card.contains(point)) return Hit::none;
    if (copy.contains(point)) return Hit::copy;
    if (favorite.contains(point)) return Hit::favorite;
    if (more.contains(point)) return Hit::more;
    if (!loadPreview.isEmpty() && loadPreview.contains(point)) return Hit::loadPreview;
    return Hit::card;
}

// These rectangles are for the card at rest. paint() enlarges a hovered card through the painter,
// which moves each side of a 200 wide card out by 1 at full hover, and the rectangles don't follow
// that. The bar's buttons are placed leftwards from the right edge.
Geometry geometry(const QRectF& card, const Clip& clip, const CardPreviewStore::State& state) {
    Geometry g;
    g.card = card;
    g.preview = QRectF(card.left(), card.top(), card.width(), card.height() - metaHeight);
    const qreal y = card.top() + barMargin;
    g.more = QRectF(card.right() - barMargin - actionSize, y, actionSize, actionSize);
    g.favorite = g.more.translated(-(actionSize + barSpacing), 0);
    g.copy = g.favorite.translated(-(actionSize + barSpacing), 0);
    g.loadPreview = loadButtonRect(g.preview, clip, state);
    return g;
}

std::vector<TextLine> previewText(const QRectF& card, const Clip& clip, const CardPreviewStore::State& state) {
    const QRectF area = geometry(card, clip, state).preview;
    switch (clip.kind) {
    case ClipKind::code:
    case ClipKind::text:
    case ClipKind::richText:
    case ClipKind::email: return textCardLines(area, clip);
    case ClipKind::link: {
        const QString host = ClipViewText::cardHost(clip);
        return linkBlock(area, state.website ? state.website->title : host, state.websiteImage.has_value()).title;
    }
    default: return {};
    }
}

void paintPreview(QPainter& painter, const QRectF& area, ClipViewContext& context, const Clip& clip,
                  const CardPreviewStore::State& state) {
    painter.save();
    // Intersecting keeps the rounded clip paint() may have set; replacing it would let the preview
    // fill the corners.
    painter.setClipRect(area, Qt::IntersectClip);
    BandedFill::draw(painter, area, [&] { painter.fillRect(area, black(0.18)); });
    switch (clip.kind) {
    case ClipKind::image:
    case ClipKind::screenshot:
    case ClipKind::video:
    case ClipKind::file:
    case ClipKind::svg:
        if (state.image) {
            const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
            const QSize pixels = (area.size() * dpr).toSize();
            // The scaled copy is remembered by pixel size alone, so whoever puts a new image in
            // the state must clear `fitted` too, or the old picture stays. A 320 by 320 image for
            // an area 200 by 120 on a doubled display is scaled to 400 by 400 and cropped to the
            // middle 400 by 240, losing 80 rows at each end.
            if (state.fittedFor != pixels || state.fitted.isNull()) {
                const QImage filled =
                    state.image->scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
                QRect crop(QPoint(), pixels);
                crop.moveCenter(filled.rect().center());
                state.fitted = QPixmap::fromImage(filled.copy(crop));
                state.fitted.setDevicePixelRatio(dpr);
                state.fittedFor = pixels;
            }
            BandedFill::draw(painter, area, [&] { painter.drawPixmap(area.topLeft(), state.fitted); });
        } else if (state.failed) {
            drawFallback(painter, area, context, clip);
        } else {
            drawPlaceholder(painter, area);
        }
        break;
    case ClipKind::color:
        if (state.color) {
            BandedFill::draw(painter, area, [&] { painter.fillRect(area, *state.color); });
            if (state.hex) {
                const QFont f = font(14, QFont::DemiBold, true);
                painter.setFont(f);
                painter.setPen(ClipViewText::swatchLabelColor(*state.color));
                painter.drawText(QPointF(area.left() + 10, area.bottom() - 10 - QFontMetricsF(f).descent()), *state.hex);
            }
        } else if (state.failed) {
            drawFallback(painter, area, context, clip);
        } else {
            drawPlaceholder(painter, area);
        }
        break;
    case ClipKind::link: drawLinkCard(painter, area, context, clip, state); break;
    case ClipKind::code:
    case ClipKind::text:
    case ClipKind::richText:
    case ClipKind::email: drawTextCard(painter, area, clip); break;
    }
    painter.restore();
}

// The order matters: the shadow before the clip that would cut it off, then background, preview
// and meta row, the hover layer over them, and the corner cut last. The outer save and restore
// keep scale, clip and composition mode from reaching whatever is painted next.
void paint(QPainter& painter, const QRectF& cardRect, ClipViewContext& context, const Clip& clip,
           const CardPreviewStore::State& state, Look look) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QRectF card = cardRect;
    const qreal hover = std::clamp<qreal>(look.hover, 0, 1.2);  // the spring may overshoot a little
    if (hover > 0 && !look.reduceMotion) {
        // Up to 1.01 about the centre.
        const qreal scale = 1 + 0.01 * hover;
        // Moving the origin to the centre and back keeps the centre in place. At the clamp's 1.2
        // the scale briefly reaches 1.012.
        painter.translate(card.center());
        painter.scale(scale, scale);
        painter.translate(-card.center());
    }
    QPainterPath shape;
    shape.addRoundedRect(card, cornerRadius, cornerRadius);
    if (hover > 0) {
        // Four nested shapes, 2 to 8 points larger than the card on each side, each at most 5
        // percent black (0.3 / 6). They add up to about 18.5 percent where all four overlap and
        // fade outwards in steps.
        for (int i = 1; i <= 4; ++i) {  // a soft shadow 5 points down
            QPainterPath halo;
            halo.addRoundedRect(card.translated(0, 5).adjusted(-i * 2, -i * 2, i * 2, i * 2), cornerRadius + i * 2,
                                cornerRadius + i * 2);
            painter.fillPath(halo, black(std::min<qreal>(hover, 1) * 0.3 / 6));
        }
    }
    // Cutting erases pixels, so it suits only a target holding nothing but this card; elsewhere it
    // would make holes in what lies behind. With any hover the shadow reaches under the corners
    // and would be erased too, so the rounded clip is used instead.
    const bool cutCorners = look.ownPicture && hover == 0;
    if (cutCorners) {
        // Its corners are cut out at the end: the plain rectangle is a span a row.
        BandedFill::draw(painter, card, [&] { painter.fillRect(card, white(0.05)); });
        painter.setClipRect(card, Qt::IntersectClip);
    } else {
        BandedFill::draw(painter, card, [&] { painter.fillPath(shape, white(0.05)); });
        painter.setClipPath(shape, Qt::IntersectClip);
    }
    const Geometry g = geometry(card, clip, state);
    paintPreview(painter, g.preview, context, clip, state);

    // Meta row.
    const QRectF meta(card.left() + 11, g.preview.bottom(), card.width() - 22, metaHeight);
    const QRectF badge(meta.left(), meta.center().y() - 9, 18, 18);
    SourceBadge::paint(painter, badge, context.appIcons, clip);
    // The row fills from the right: each item takes its width and a gap off `right`, and the name
    // gets what is left. On a 200 wide card at 0 with both marks and an age 20 wide, `right` goes
    // 189, 172, 155, 127, and the name gets 36 to 127.
    qreal right = meta.right();
    const auto mark = [&](const QString& symbol, const QColor& color) {
        const QRectF r(right - 10, meta.center().y() - 5, 10, 10);
        SymbolIcon::paint(painter, r, symbol, color);
        right -= 10 + 7;
    };
    if (clip.containedSecret) mark(QStringLiteral("lock.fill"), Theme::secret());
    if (clip.pinned) mark(QStringLiteral("star.fill"), Theme::pinned());
    const QFont ageFont = font(10);
    const QString age = ageText(clip.capturedAt);
    const qreal ageWidth = QFontMetricsF(ageFont).horizontalAdvance(age);
    painter.setFont(ageFont);
    painter.setPen(tertiaryColor());
    painter.drawText(QRectF(right - ageWidth, meta.top(), ageWidth, meta.height()), Qt::AlignVCenter | Qt::AlignRight, age);
    right -= ageWidth + 8;
    const QFont nameFont = font(10, QFont::Medium);
    painter.setFont(nameFont);
    painter.setPen(secondaryColor());
    const QString name = clip.sourceAppName ? QString::fromStdString(*clip.sourceAppName) : kindLabel(clip);
    const QRectF nameRect(badge.right() + 7, meta.top(), std::max<qreal>(0, right - badge.right() - 7), meta.height());
    painter.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetricsF(nameFont).elidedText(name, Qt::ElideRight, nameRect.width()));

    // Drawn over the finished card, meta row included, and still within the rounded clip. The
    // opacity applies to everything painted here and is held at 1 while the spring overshoots.
    if (hover > 0) {
        // Dimming and the bar fade in together.
        painter.setOpacity(std::min<qreal>(hover, 1));
        painter.fillRect(card, black(0.12));
        QLinearGradient backdrop(card.topLeft(), QPointF(card.left(), card.top() + 66));
        backdrop.setColorAt(0, black(0.8));
        backdrop.setColorAt(0.5, black(0.34));
        backdrop.setColorAt(1, black(0));
        painter.fillRect(QRectF(card.left(), card.top(), card.width(), 66), backdrop);
        drawAction(painter, g.copy, QStringLiteral("square.on.square"), std::nullopt);
        drawAction(painter, g.favorite, clip.pinned ? QStringLiteral("star.fill") : QStringLiteral("star"),
                   clip.pinned ? std::optional<QColor>(Theme::pinned()) : std::nullopt, 1 + look.favoriteBounce);
        drawAction(painter, g.more, QStringLiteral("ellipsis"), std::nullopt);
    }
    if (cutCorners) {
        painter.setOpacity(1);
        // DestinationOut keeps each pixel times one minus the source's alpha, so the black serves
        // only as a mask: a pixel a quarter covered by the corner keeps three quarters, which
        // smooths the edge.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        // Each corner on its own: the antialiased spans of one path of all four are enough for
        // Qt's raster engine to hand the fill to its thread pool and wait for it.
        for (const QPainterPath& corner : outsideCorners(card, cornerRadius)) painter.fillPath(corner, Qt::black);
    }
    painter.restore();
}

// The menu deletes itself when closed, so the caller must not delete it again or use it
// afterwards. Its handlers hold copies of the clip and the callbacks, which may be gone from the
// caller when an item is chosen, but `context` is held by reference and must outlive the menu. An
// item with an empty callback still appears and does nothing.
QMenu* contextMenu(ClipViewContext& context, const Clip& clip, const ClipCardActions& actions, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QColor tint = Theme::primaryText();
    // On the screen of the card it was opened from.
    menu->addAction(SymbolIcon::icon(QStringLiteral("eye"), tint), QStringLiteral("Quick Look"), menu,
                    [&context, clip, from = QPointer<QWidget>(parent)] {
                        if (context.quickLook) context.quickLook->show(clip, from.data());
                    });
    menu->addAction(SymbolIcon::icon(QStringLiteral("doc.on.clipboard"), tint), QStringLiteral("Paste"), menu,
                    [a = actions.onPaste] { if (a) a(); });
    menu->addAction(SymbolIcon::icon(QStringLiteral("square.on.square"), tint), QStringLiteral("Copy"), menu,
                    [a = actions.onCopy] { if (a) a(); });
    menu->addAction(SymbolIcon::icon(clip.pinned ? QStringLiteral("star.slash") : QStringLiteral("star"), tint),
                    clip.pinned ? QStringLiteral("Unfavorite") : QStringLiteral("Favorite"), menu,
                    [a = actions.onTogglePin] { if (a) a(); });
    // Without collections the whole submenu is left out, "None" included. "None" hands onAssign an
    // empty optional, a collection its id.
    if (!actions.collections.empty()) {
        QMenu* file = menu->addMenu(QStringLiteral("Add to Collection"));
        file->addAction(QStringLiteral("None"), menu, [a = actions.onAssign] { if (a) a(std::nullopt); });
        file->addSeparator();
        for (const Collection& collection : actions.collections) {
            QAction* item = file->addAction(MenuText::name(QString::fromStdString(collection.name)));
            // The id is copied because `collection` refers into the caller's list, which the menu
            // may outlast.
            QObject::connect(item, &QAction::triggered, menu, [a = actions.onAssign, id = collection.id] { if (a) a(id); });
        }
    }
    menu->addSeparator();
    QAction* remove = menu->addAction(SymbolIcon::icon(QStringLiteral("trash"), Theme::danger()), QStringLiteral("Delete"),
                                      menu, [a = actions.onDelete] { if (a) a(); });
    remove->setProperty("destructive", true);
    return menu;
}

// Built and owned like contextMenu(), with the same rule for `context`, but without the Paste,
// Copy, Favorite and collection items.
QMenu* moreActionsMenu(ClipViewContext& context, const Clip& clip, const ClipCardActions& actions, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QColor tint = Theme::primaryText();
    // On the screen of the card it was opened from.
    menu->addAction(SymbolIcon::icon(QStringLiteral("eye"), tint), QStringLiteral("Quick Look"), menu,
                    [&context, clip, from = QPointer<QWidget>(parent)] {
                        if (context.quickLook) context.quickLook->show(clip, from.data());
                    });
    // Tested while building, because without a callback the item is left out; its handler can then
    // call without a test of its own.
    if (actions.onStack) {
        menu->addAction(SymbolIcon::icon(QStringLiteral("plus"), tint), QStringLiteral("Add to paste stack"), menu,
                        [a = actions.onStack] { a(); });
    }
    QAction* remove = menu->addAction(SymbolIcon::icon(QStringLiteral("trash"), Theme::danger()), QStringLiteral("Delete"),
                                      menu, [a = actions.onDelete] { if (a) a(); });
    remove->setProperty("destructive", true);
    return menu;
}

// Away from the buttons this gives the clip's preview uncut, so text shortened on the card can
// still be read. The favorite button's tip is the same whether or not the clip is pinned.
QString tooltip(Hit hit, const Clip& clip) {
    switch (hit) {
    case Hit::copy: return QStringLiteral("Copy");
    case Hit::favorite: return QStringLiteral("Favorite");
    case Hit::more: return QStringLiteral("More actions");
    case Hit::loadPreview: return QStringLiteral("Loads this URL and its preview image from the website");
    case Hit::card:
    case Hit::none: return QString::fromStdString(clip.preview);
    }
    return {};
}

}  // namespace tovra::ClipCard
