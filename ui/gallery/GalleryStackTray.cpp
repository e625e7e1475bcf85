/*
 * Shows the paste stack as a horizontal row of chips, one per clip, between a title and the
 * buttons that clear the stack or paste it all. The tray doesn't change the stack itself: clicks
 * go out as signals, and setStack brings the chips in line with the list it is given. ids_, chips_
 * and offsets_ run in parallel, one entry per row, while chips on their way out wait in leaving_
 * or, once the stack is empty, in frozen_. setStack works out the final places and starts the
 * motion; a timer then calls place for each frame until nothing moves.
 */
#include "ui/gallery/GalleryStackTray.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <unordered_set>

#include "platform/AccessibilityPreferences.h"
#include "ui/chrome/SidewaysWheel.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/SourceBadge.h"
#include "ui/gallery/GalleryWidgets.h"

namespace tovra {

namespace {

constexpr int kChipPadX = 8, kChipPadY = 5, kChipSpacing = 5, kBadge = 13, kPreviewMax = 120, kRemove = 10;
constexpr int kChipGap = 6;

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
        // 12 for the symbol, 5 between it and the text, and 24 of padding: a 50 pixel text gives
        // 50 + 41 + 2 = 93.
        if (look_ == Look::accent) w += 12 + 5 + 24;
        return {w + 2, m.height() + (look_ == Look::accent ? 12 : 4)};
    }
    // Hides QWidget's own font, so measuring and drawing both use this one and the text fits the
    // size it was given.
    QFont font() const { return GalleryPaint::font(12, look_ == Look::accent ? QFont::DemiBold : QFont::Normal); }
    // A chip's button fades with its chip.
    void setOpacity(qreal opacity) {
        if (opacity_ == opacity) return;
        opacity_ = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(opacity_);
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
            // Centers symbol, gap and text as one block: in a 93 pixel button with a 50 pixel
            // text, x = (93 - 67) / 2 = 13 and the text starts at 30.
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
    qreal opacity_ = 1;
};

QFont chipFont() { return GalleryPaint::font(11); }

}  // namespace

// ---- chip

GalleryStackChip::GalleryStackChip(AppIconCache& icons, Clip clip, QWidget* parent)
    : QWidget(parent), icons_(icons), clip_(std::move(clip)) {
    QString text = QString::fromStdString(clip_.preview).simplified();
    preview_ = QFontMetrics(chipFont()).elidedText(text, Qt::ElideRight, kPreviewMax);
    remove_ = new TrayButton(TrayButton::Look::remove, QString(), GalleryStackText::removeSymbol, this);
    // The button has no text of its own, so its accessible name says which clip it removes, using
    // the preview before it is shortened.
    remove_->setAccessibleName(QStringLiteral("Remove ") + text);
    const QSize size = sizeHint();
    setFixedSize(size);
    remove_->move(size.width() - kChipPadX - kRemove, (size.height() - kRemove) / 2);
    connect(remove_, &QAbstractButton::clicked, this, [this] { emit removeRequested(clip_.id); });
    // An icon may be found after the chip was first painted; any find repaints it, whichever app
    // it was for.
    connect(&icons_, &AppIconCache::iconFound, this, qOverload<>(&QWidget::update));
}

QSize GalleryStackChip::sizeHint() const {
    const QFontMetrics m(chipFont());
    // A 60 pixel preview gives 8 + 13 + 5 + 60 + 5 + 10 + 8 = 109. The preview is elided at 120,
    // which keeps a chip to 169.
    const int w = kChipPadX + kBadge + kChipSpacing + m.horizontalAdvance(preview_) + kChipSpacing + kRemove + kChipPadX;
    return {w, rowHeight()};
}

// The taller of badge and text, plus padding: a 14 pixel font height gives max(13, 14) + 10 = 24.
int GalleryStackChip::rowHeight() { return std::max(kBadge, QFontMetrics(chipFont()).height()) + 2 * kChipPadY; }

void GalleryStackChip::setOpacity(qreal opacity) {
    if (opacity_ == opacity) return;
    opacity_ = opacity;
    // The cast holds because the constructor makes remove_ a TrayButton. The button paints itself,
    // so the opacity of the chip's painter doesn't reach it.
    static_cast<TrayButton*>(remove_)->setOpacity(opacity);
    update();
}

// A chip on its way out must not ask again for its clip's removal. Mouse events pass through it,
// and the disabled button ignores other ways of clicking it; a chip taken back into the stack is
// made active again with false.
void GalleryStackChip::setInert(bool inert) {
    inert_ = inert;
    setAttribute(Qt::WA_TransparentForMouseEvents, inert);
    remove_->setAttribute(Qt::WA_TransparentForMouseEvents, inert);
    remove_->setEnabled(!inert);
}

void GalleryStackChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_);
    GalleryPaint::capsule(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), GalleryPaint::white(0.06),
                          GalleryPaint::white(0.08));
    SourceBadge::paint(painter, QRectF(kChipPadX, (height() - kBadge) / 2.0, kBadge, kBadge), icons_, clip_);
    painter.setFont(chipFont());
    painter.setPen(Theme::primaryText());
    const qreal x = kChipPadX + kBadge + kChipSpacing;
    painter.drawText(QRectF(x, 0, kPreviewMax, height()), Qt::AlignVCenter | Qt::AlignLeft, preview_);
}

// ---- tray

GalleryStackTray::GalleryStackTray(AppIconCache& icons, const AccessibilityPreferences& accessibility, QWidget* parent)
    : QWidget(parent), icons_(icons), accessibility_(accessibility), motion_(1.0, Motion::snappy()) {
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
    // The chips are placed by hand, so they can be drawn on their way to their places.
    chipsRow_ = new QWidget;
    chipsRow_->setAttribute(Qt::WA_TranslucentBackground);
    chipsRow_->resize(0, 0);
    chipsArea_->setWidget(chipsRow_);
    chipsRow_->setAutoFillBackground(false);
    SidewaysWheel::apply(*chipsArea_);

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

    // One running clock gives the motion its times, so change, pose and prune all work on the same
    // scale.
    clock_.start();
    // About 60 frames a second. The timer is started in setStack and stopped in place once nothing
    // moves.
    tick_.setInterval(16);
    connect(&tick_, &QTimer::timeout, this, &GalleryStackTray::place);
}

QAbstractScrollArea& GalleryStackTray::chipsArea() { return *chipsArea_; }

int GalleryStackTray::scroll() const { return chipsArea_->horizontalScrollBar()->value(); }

std::vector<GalleryStackChip*> GalleryStackTray::leavingChips() const {
    std::vector<GalleryStackChip*> out;
    for (const auto& [id, chip] : leaving_) out.push_back(chip);
    return out;
}

// The place where the chip ends up, in the row's coordinates, not where a running motion draws it;
// empty for a row out of range.
QRect GalleryStackTray::chipPlace(int row) const {
    if (row < 0 || std::size_t(row) >= chips_.size()) return {};
    return {qRound(offsets_[std::size_t(row)]), 0, chips_[std::size_t(row)]->width(), GalleryStackChip::rowHeight()};
}

ListChangeMotion::Layout GalleryStackTray::layoutNow() const {
    ListChangeMotion::Layout layout;
    layout.ids = ids_;
    layout.offsets = offsets_;
    // Scrolling moves the row left: with a scroll of 36, a chip at offset 86 is seen at 50 in the
    // viewport.
    layout.origin = -scroll();
    for (const GalleryStackChip* chip : chips_) layout.extent = std::max(layout.extent, double(chip->width()));
    layout.viewport = chipsArea_->viewport()->width();
    return layout;
}

// Deleted later, not at once: the chip may still be handling the click that led to its removal.
void GalleryStackTray::drop(GalleryStackChip* chip) {
    chip->hide();
    chip->deleteLater();
}

void GalleryStackTray::setStack(const std::vector<Clip>& stack) {
    std::vector<qint64> ids;
    for (const Clip& clip : stack) ids.push_back(clip.id);
    // Compares ids and their order only; an unchanged stack leaves the chips, the scroll and any
    // running motion alone.
    if (ids == ids_) return;
    const bool fromEmpty = ids_.empty();
    for (GalleryStackChip* chip : frozen_) drop(chip);
    frozen_.clear();
    if (ids.empty()) {
        // The tray leaves with the chips it had: they stay as they are, out of reach.
        for (const auto& [id, chip] : leaving_) drop(chip);
        leaving_.clear();
        motion_.clear();
        tick_.stop();
        for (GalleryStackChip* chip : chips_) {
            chip->setInert(true);
            chip->setOpacity(1);
            frozen_.push_back(chip);
        }
        chips_.clear();
        ids_.clear();
        offsets_.clear();
        // With no chips in the stack this moves nothing and keeps the row's width, so the frozen
        // chips stay where they were drawn.
        place();
        return;
    }
    // The first chip comes in with the tray itself.
    const bool animate = !fromEmpty && !accessibility_.reduceMotion();
    // Taken before the chips, offsets and scroll change below, as the motion starts from it.
    const ListChangeMotion::Layout before = layoutNow();

    // Keep the chips that stay, and take back one that comes back while it fades.
    std::unordered_map<qint64, GalleryStackChip*> had = std::move(leaving_);
    leaving_.clear();
    for (GalleryStackChip* chip : chips_) had.emplace(chip->clip().id, chip);
    const std::unordered_set<qint64> wasIn(ids_.begin(), ids_.end());
    bool added = false;
    chips_.clear();
    for (const Clip& clip : stack) {
        GalleryStackChip* chip = nullptr;
        if (const auto found = had.find(clip.id); found != had.end()) {
            chip = found->second;
            had.erase(found);
            chip->setInert(false);
        } else {
            chip = new GalleryStackChip(icons_, clip, chipsRow_);
            connect(chip, &GalleryStackChip::removeRequested, this, &GalleryStackTray::removeRequested);
            if (animate) chip->setOpacity(0);  // until the motion places it
            chip->show();
        }
        // Judged by the last stack and not by had, so a chip taken back while fading counts as
        // added and scrolls the row to its end.
        added = added || !wasIn.contains(clip.id);
        chips_.push_back(chip);
    }
    ids_ = std::move(ids);
    offsets_.clear();
    // Widths of 80 and 100 give offsets 0 and 86; x ends at 192, and without the last gap
    // rowWidth_ is 186.
    double x = 0;
    for (const GalleryStackChip* chip : chips_) {
        offsets_.push_back(x);
        x += chip->width() + kChipGap;
    }
    rowWidth_ = std::max(0, int(x) - kChipGap);

    // A new chip comes into view at the end; otherwise the row stays where it is, as far as it
    // still reaches. While things move the row stays long enough for what is drawn beyond its
    // new end.
    const int viewport = chipsArea_->viewport()->width();
    // The furthest useful scroll: a row of 186 in a viewport of 150 gives 36, and a row that fits
    // gives 0.
    const int end = std::max(0, rowWidth_ - viewport);
    // Done before the scroll bar is set, as the bar clamps its value to a range that follows the
    // row's width.
    chipsRow_->resize(std::max(rowWidth_, chipsRow_->width()), GalleryStackChip::rowHeight());
    chipsArea_->horizontalScrollBar()->setValue(added ? end : std::min(scroll(), end));
    const ListChangeMotion::Layout after = layoutNow();

    if (animate) {
        const qint64 now = clock_.elapsed();
        // The motion names the clips whose chips fade out; a removed one that isn't named is
        // dropped below without a fade.
        for (qint64 id : motion_.change(before, after, now)) {
            if (const auto found = had.find(id); found != had.end()) {
                leaving_.insert(*found);
                found->second->setInert(true);
                found->second->lower();  // fades under the others
                had.erase(found);
            }
        }
    } else {
        motion_.clear();
    }
    for (const auto& [id, chip] : had) drop(chip);

    // The row must cover whatever the motion draws, or chips would be cut off at its edge. Ghost
    // positions are in viewport coordinates: 140 with an origin of -36 is 176 in the row.
    int width = rowWidth_;
    if (motion_.running()) {
        const qint64 now = clock_.elapsed();
        for (const ListChangeMotion::Ghost& ghost : motion_.ghosts(after.origin, now)) {
            if (const auto found = leaving_.find(ghost.id); found != leaving_.end())
                width = std::max(width, qRound(ghost.position - after.origin) + found->second->width());
        }
        for (std::size_t row = 0; row < chips_.size(); ++row) {
            const double shift = motion_.pose(ids_[row], now).shift;
            width = std::max(width, qRound(offsets_[row] + shift) + chips_[row]->width());
        }
    }
    chipsRow_->resize(width, GalleryStackChip::rowHeight());
    if (motion_.running() && !tick_.isActive()) tick_.start();
    place();
}

void GalleryStackTray::place() {
    const qint64 now = clock_.elapsed();
    const bool moving = motion_.prune(now);
    const int offset = scroll();
    for (std::size_t row = 0; row < chips_.size(); ++row) {
        const ListChangeMotion::Pose pose = motion_.pose(ids_[row], now);
        chips_[row]->move(qRound(offsets_[row] + pose.shift), 0);
        chips_[row]->setOpacity(pose.opacity);
    }
    std::unordered_set<qint64> fading;
    for (const ListChangeMotion::Ghost& ghost : motion_.ghosts(-offset, now)) {
        const auto found = leaving_.find(ghost.id);
        if (found == leaving_.end()) continue;
        fading.insert(ghost.id);
        found->second->move(qRound(ghost.position + offset), 0);
        found->second->setOpacity(ghost.pose.opacity);
    }
    // A chip without a ghost has finished fading, so its widget goes here.
    std::erase_if(leaving_, [&](const auto& entry) {
        if (fading.contains(entry.first)) return false;
        drop(entry.second);
        return true;
    });
    if (moving) return;
    tick_.stop();
    // Cuts the row back to its chips' own width. An emptied tray is left out, as its frozen chips
    // may stand beyond that width.
    if (chipsRow_->width() != rowWidth_ && !chips_.empty()) chipsRow_->resize(rowWidth_, GalleryStackChip::rowHeight());
}

}  // namespace tovra
