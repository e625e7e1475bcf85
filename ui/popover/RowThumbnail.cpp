#include "ui/popover/RowThumbnail.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/chrome/ClipFormat.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"

namespace tovra {

namespace {

class KindBadge final : public RowThumbnail {
public:
    KindBadge(int size, QWidget* parent) : RowThumbnail(parent) { setFixedSize(size, size); }

    void setClip(const Clip& clip) override {
        if (clip.kind == kind_ && hasClip_) return;
        kind_ = clip.kind;
        hasClip_ = true;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF tile = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(tile, 6, 6);
        painter.fillPath(path, QColor(255, 255, 255, 20));
        painter.setPen(QPen(QColor(255, 255, 255, 26), 1));
        painter.drawPath(path);
        if (!hasClip_) return;
        const qreal glyph = width() * 0.5;
        const QPointF centre = tile.center();
        SymbolIcon::paint(painter, QRectF(centre.x() - glyph / 2, centre.y() - glyph / 2, glyph, glyph),
                          symbolName(kind_), Theme::secondaryText());
    }

private:
    ClipKind kind_ = ClipKind::text;
    bool hasClip_ = false;
};

}  // namespace

RowThumbnailFactory kindBadgeThumbnails() {
    return [](ClipboardController&, int size, QWidget* parent) -> RowThumbnail* { return new KindBadge(size, parent); };
}

}  // namespace tovra
