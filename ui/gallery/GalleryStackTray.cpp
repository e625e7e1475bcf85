#include "ui/gallery/GalleryStackTray.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>

#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/SourceBadge.h"
#include "ui/gallery/GalleryWidgets.h"

namespace tovra {

namespace {

constexpr int kChipPadX = 8, kChipPadY = 5, kChipSpacing = 5, kBadge = 13, kPreviewMax = 120, kRemove = 10;

// A small painted button: a symbol (chip removal), or a text with an optional symbol.
class TrayButton final : public QAbstractButton {
public:
    enum class Look { remove, plain, accent };
    TrayButton(Look look, QString text, QString symbol, QWidget* parent)
        : QAbstractButton(parent), look_(look), symbol_(std::move(symbol)) {
        setText(std::move(text));
        setAccessibleName(this->text().isEmpty() ? QStringLiteral("Remove") : this->text());
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(sizeHint());
    }
    QSize sizeHint() const override {
        if (look_ == Look::remove) return {kRemove, kRemove};
        const QFontMetrics m(font());
        int w = m.horizontalAdvance(text());
        if (look_ == Look::accent) w += 12 + 5 + 24;
        return {w + 2, m.height() + (look_ == Look::accent ? 12 : 4)};
    }
    QFont font() const { return GalleryPaint::font(12, look_ == Look::accent ? QFont::DemiBold : QFont::Normal); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        switch (look_) {
        case Look::remove:
            SymbolIcon::paint(painter, QRectF(1, 1, 8, 8), symbol_, Theme::secondaryText());
            return;
        case Look::plain:
            painter.setFont(font());
            painter.setPen(Theme::secondaryText());
            painter.drawText(rect(), Qt::AlignCenter, text());
            return;
        case Look::accent: {
            GalleryPaint::pressLook(painter, *this);
            const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            GalleryPaint::capsule(painter, r, GalleryPaint::accentGradient(r), Qt::transparent);
            const QFontMetrics m(font());
            const qreal textWidth = m.horizontalAdvance(text());
            const qreal x = (width() - (12 + 5 + textWidth)) / 2;
            SymbolIcon::paint(painter, QRectF(x, (height() - 12) / 2.0, 12, 12), symbol_, Theme::onAccent());
            painter.setFont(font());
            painter.setPen(Theme::onAccent());
            painter.drawText(QRectF(x + 17, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
            return;
        }
        }
    }

private:
    Look look_;
    QString symbol_;
};

QFont chipFont() { return GalleryPaint::font(11); }

}  // namespace

// ---- chip

GalleryStackChip::GalleryStackChip(AppIconCache& icons, Clip clip, QWidget* parent)
    : QWidget(parent), icons_(icons), clip_(std::move(clip)) {
    QString text = QString::fromStdString(clip_.preview).simplified();
    preview_ = QFontMetrics(chipFont()).elidedText(text, Qt::ElideRight, kPreviewMax);
    remove_ = new TrayButton(TrayButton::Look::remove, QString(), GalleryStackText::removeSymbol, this);
    const QSize size = sizeHint();
    setFixedSize(size);
    remove_->move(size.width() - kChipPadX - kRemove, (size.height() - kRemove) / 2);
    connect(remove_, &QAbstractButton::clicked, this, [this] { emit removeRequested(clip_.id); });
    connect(&icons_, &AppIconCache::iconFound, this, qOverload<>(&QWidget::update));
}

QSize GalleryStackChip::sizeHint() const {
    const QFontMetrics m(chipFont());
    const int w = kChipPadX + kBadge + kChipSpacing + m.horizontalAdvance(preview_) + kChipSpacing + kRemove + kChipPadX;
    return {w, std::max(kBadge, m.height()) + 2 * kChipPadY};
}

void GalleryStackChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    GalleryPaint::capsule(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), GalleryPaint::white(0.06),
                          GalleryPaint::white(0.08));
    SourceBadge::paint(painter, QRectF(kChipPadX, (height() - kBadge) / 2.0, kBadge, kBadge), icons_, clip_);
    painter.setFont(chipFont());
    painter.setPen(Theme::primaryText());
    const qreal x = kChipPadX + kBadge + kChipSpacing;
    painter.drawText(QRectF(x, 0, kPreviewMax, height()), Qt::AlignVCenter | Qt::AlignLeft, preview_);
}

// ---- tray

GalleryStackTray::GalleryStackTray(AppIconCache& icons, QWidget* parent)
    : QWidget(parent), icons_(icons) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 9, 18, 9);
    row->setSpacing(10);
    auto* symbol = new QLabel(this);
    symbol->setPixmap(SymbolIcon::pixmap(GalleryStackText::symbol, 13, Theme::accent(), devicePixelRatioF()));
    symbol->setFixedSize(14, 14);
    auto* title = new QLabel(GalleryStackText::title, this);
    title->setFont(GalleryPaint::font(12, QFont::DemiBold));
    QPalette p = title->palette();
    p.setColor(QPalette::WindowText, Theme::primaryText());
    title->setPalette(p);

    chipsArea_ = new QScrollArea(this);
    chipsArea_->setFrameShape(QFrame::NoFrame);
    chipsArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsArea_->setFocusPolicy(Qt::NoFocus);
    chipsArea_->viewport()->setAutoFillBackground(false);
    chipsArea_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    chipsRow_ = new QWidget;
    chipsRow_->setAttribute(Qt::WA_TranslucentBackground);
    chipsLayout_ = new QHBoxLayout(chipsRow_);
    chipsLayout_->setContentsMargins(0, 0, 0, 0);
    chipsLayout_->setSpacing(6);
    chipsLayout_->setSizeConstraint(QLayout::SetFixedSize);
    chipsArea_->setWidget(chipsRow_);
    chipsRow_->setAutoFillBackground(false);
    scrollSidewaysOnWheel(*chipsArea_);

    clear_ = new TrayButton(TrayButton::Look::plain, GalleryStackText::clear, QString(), this);
    pasteAll_ = new TrayButton(TrayButton::Look::accent, GalleryStackText::pasteAll, GalleryStackText::pasteAllSymbol, this);
    chipsArea_->setFixedHeight(pasteAll_->height());

    row->addWidget(symbol);
    row->addWidget(title);
    // The chips take what room there is; the flexible space follows them.
    row->addWidget(chipsArea_, 1);
    row->addWidget(clear_);
    row->addWidget(pasteAll_);

    connect(clear_, &QAbstractButton::clicked, this, &GalleryStackTray::clearRequested);
    connect(pasteAll_, &QAbstractButton::clicked, this, &GalleryStackTray::pasteAllRequested);
}

void GalleryStackTray::setStack(const std::vector<Clip>& stack) {
    std::vector<qint64> ids;
    for (const Clip& clip : stack) ids.push_back(clip.id);
    if (ids == ids_) return;
    ids_ = std::move(ids);
    for (GalleryStackChip* chip : chips_) {
        chipsLayout_->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    chips_.clear();
    for (const Clip& clip : stack) {
        auto* chip = new GalleryStackChip(icons_, clip, chipsRow_);
        connect(chip, &GalleryStackChip::removeRequested, this, &GalleryStackTray::removeRequested);
        chipsLayout_->addWidget(chip);
        chips_.push_back(chip);
    }
    chipsRow_->adjustSize();
}

}  // namespace tovra
