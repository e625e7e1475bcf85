/*
 * Offers two ways to draw a row's picture, each handed out as a factory that is called with a size
 * and a parent widget. One paints a symbol tile from the clip's kind alone; the other hosts a
 * ClipThumbnail child that is given the whole clip. Both stay without clip content until the first
 * setClip, and later calls reuse the same widget.
 */
#include "ui/popover/RowThumbnail.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QPainterPath>

#include "ui/chrome/ClipFormat.h"
#include "ui/clip/ClipThumbnail.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"

namespace tovra {

namespace {

class KindBadge final : public RowThumbnail {
public:
    KindBadge(int size, QWidget* parent) : RowThumbnail(parent) { setFixedSize(size, size); }

    void setClip(const Clip& clip) override {
        // The kind is all the tile draws from, so an equal kind needs no repaint. hasClip_ lets
        // the first clip through even when its kind is text, the value kind_ starts with.
        if (clip.kind == kind_ && hasClip_) return;
        kind_ = clip.kind;
        hasClip_ = true;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the one-pixel outline wholly inside the widget: at size 32 the
        // path runs from 0.5 to 31.5 and the stroke covers 0 to 32.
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

// The shared thumbnail, built for the first clip the row is given and told each later one.
class SharedThumbnail final : public RowThumbnail {
public:
    SharedThumbnail(ClipViewContext& context, int size, QWidget* parent)
        : RowThumbnail(parent), context_(context), size_(size) {
        setFixedSize(size, size);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    void setClip(const Clip& clip) override {
        // ClipThumbnail takes a clip when constructed, so it can't be built before the first one
        // arrives.
        if (thumbnail_ == nullptr) {
            thumbnail_ = new ClipThumbnail(context_, clip, size_, this);
            // Mouse events pass through the picture, so it doesn't take them from the widgets
            // beneath.
            thumbnail_->setAttribute(Qt::WA_TransparentForMouseEvents);
            layout()->addWidget(thumbnail_);
            thumbnail_->show();
            return;
        }
        thumbnail_->setClip(clip);
    }

private:
    ClipViewContext& context_;
    int size_;
    ClipThumbnail* thumbnail_ = nullptr;
};

}  // namespace

RowThumbnailFactory clipThumbnails(ClipViewContext& context) {
    return [&context](ClipboardController&, int size, QWidget* parent) -> RowThumbnail* {
        return new SharedThumbnail(context, size, parent);
    };
}

RowThumbnailFactory kindBadgeThumbnails() {
    return [](ClipboardController&, int size, QWidget* parent) -> RowThumbnail* { return new KindBadge(size, parent); };
}

}  // namespace tovra
