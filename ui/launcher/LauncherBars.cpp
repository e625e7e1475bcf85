/*
 * Paints the launcher's category chips, key hints and empty state, which hold just the content
 * last given to them. The setters compare new content with the old and repaint on a difference, so
 * they can be called freely after any state change. A click on a chip emits its category but does
 * not select it: the highlight moves when setChosen is called with the new choice. Texts, icons
 * and chip order come from LauncherText.
 */
#include "ui/launcher/LauncherBars.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/launcher/LauncherPaint.h"

namespace tovra {

using LauncherPaint::pixelFont;
using LauncherPaint::withAlpha;

namespace {
constexpr int chipIcon = 11;
}  // namespace

// ---- chips

CategoryChipButton::CategoryChipButton(LauncherText::CategoryChip chip, QWidget* parent)
    : QAbstractButton(parent), chip_(std::move(chip)) {
    // A click on a chip leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setText(chip_.title);
    setToolTip(QString());
}

void CategoryChipButton::setChip(const LauncherText::CategoryChip& chip) {
    // Also spares the chips whose selection did not change when setChosen walks over the whole
    // bar.
    if (chip == chip_) return;
    chip_ = chip;
    setText(chip_.title);
    update();
}

QSize CategoryChipButton::sizeHint() const {
    const QFontMetrics metrics(pixelFont(11, QFont::Medium));
    // Widths are margin, icon, gap, title, margin: a title of 40 gives 10 + 11 + 5 + 40 + 10 = 76.
    // The font must match the one in paintEvent, or the title would not fit.
    return {10 + chipIcon + 5 + metrics.horizontalAdvance(chip_.title) + 10, 7 + 14 + 7};
}

void CategoryChipButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    QPainterPath capsule;
    // Half the height as radius makes the ends round: 14 at the hinted height of 28.
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, chip_.selected ? Theme::accent() : withAlpha(Qt::white, isDown() ? 0.1 : 0.05));
    const QColor content = chip_.selected ? Theme::onAccent() : Theme::secondaryText();
    SymbolIcon::paint(painter, QRectF(10, (height() - chipIcon) / 2.0, chipIcon, chipIcon), chip_.icon, content);
    painter.setFont(pixelFont(11, QFont::Medium));
    painter.setPen(content);
    // The 25 is both margins and the gap, so at the hinted width the title gets exactly its
    // measured width.
    painter.drawText(QRectF(10 + chipIcon + 5, 0, width() - chipIcon - 25, height()), Qt::AlignLeft | Qt::AlignVCenter, chip_.title);
}

CategoryBar::CategoryBar(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    auto* strip = new QWidget;
    strip->setAutoFillBackground(false);
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(16, 0, 16, 12);
    layout->setSpacing(6);
    // The buttons are made once, with nothing chosen; setChosen later refreshes them in place by
    // position.
    for (const auto& chip : LauncherText::categoryChips(std::nullopt)) {
        auto* button = new CategoryChipButton(chip, strip);
        // The value is read at the click, so it is that of the chip the button holds then.
        connect(button, &QAbstractButton::clicked, this, [this, button] { emit chosen(button->chip().value); });
        layout->addWidget(button);
        chips_.push_back(button);
    }
    // Takes up spare width, so the chips stay together at the left.
    layout->addStretch(1);
    // The scroll area takes ownership of the strip, and with it of the buttons; chips_ merely
    // points to them.
    setWidget(strip);
    // The scroll area paints its widget's background by default; the bar sits on the backdrop.
    strip->setAutoFillBackground(false);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // The chip height of 28 plus the layout's bottom margin of 12.
    setFixedHeight(28 + 12);
}

void CategoryBar::setChosen(std::optional<SmartCategory> chosen) {
    const auto chips = LauncherText::categoryChips(chosen);
    // Relies on categoryChips giving the same order for any choice; the shorter of the two lists
    // ends the loop.
    for (std::size_t i = 0; i < chips.size() && i < chips_.size(); ++i) chips_[i]->setChip(chips[i]);
    // Runs after the update so that the new selection is the one scrolled to, with the strip's
    // side margin of 16 kept beside it.
    for (CategoryChipButton* button : chips_)
        if (button->chip().selected) ensureWidgetVisible(button, 16, 0);
}

// ---- hints

HintsBar::HintsBar(QWidget* parent) : QWidget(parent) { setFixedHeight(34); }

void HintsBar::setContent(std::vector<LauncherText::Hint> hints, QString count) {
    // Has to come before the moves, which empty the arguments.
    if (hints == hints_ && count == count_) return;
    hints_ = std::move(hints);
    count_ = std::move(count);
    update();
}

void HintsBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont keyFont = pixelFont(10, QFont::DemiBold);
    const QFont labelFont = pixelFont(10);
    // x runs from left to right through the hints. A key text of 20 and a label of 40 give a chip
    // from 16 to 48, the label at 53 and the next hint at 109.
    int x = 16;
    const int centre = height() / 2;
    for (const auto& hint : hints_) {
        painter.setFont(keyFont);
        const int keyWidth = painter.fontMetrics().horizontalAdvance(hint.key) + 12;
        const QRectF chip(x, centre - 8, keyWidth, 16);
        QPainterPath path;
        path.addRoundedRect(chip, 5, 5);
        painter.fillPath(path, withAlpha(Qt::white, 0.1 * 0.6 * 1.5));
        painter.setPen(Theme::primaryText());
        painter.drawText(chip, Qt::AlignCenter, hint.key);
        x += keyWidth + 5;
        painter.setFont(labelFont);
        painter.setPen(Theme::secondaryText());
        const int labelWidth = painter.fontMetrics().horizontalAdvance(hint.label);
        painter.drawText(QRect(x, 0, labelWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, hint.label);
        x += labelWidth + 16;
    }
    if (!count_.isEmpty()) {
        QFont countFont = pixelFont(10);
        painter.setFont(countFont);
        painter.setPen(Theme::tertiaryText());
        // The number gets what the hints left over and ends 16 before the right edge; it is drawn
        // last because x must be final.
        painter.drawText(QRect(x, 0, width() - 16 - x, height()), Qt::AlignRight | Qt::AlignVCenter, count_);
    }
}

// ---- empty state

LauncherEmptyState::LauncherEmptyState(QWidget* parent) : QWidget(parent) {}

void LauncherEmptyState::setState(const LauncherText::EmptyState& state) {
    if (state == state_) return;
    state_ = state;
    update();
}

void LauncherEmptyState::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int top = 56;
    SymbolIcon::paint(painter, QRectF((width() - 28) / 2.0, top, 28, 28), state_.symbol, Theme::tertiaryText());
    painter.setFont(pixelFont(13));
    painter.setPen(Theme::secondaryText());
    // The message starts at 56 + 28 + 8 = 92 and its box reaches the bottom edge, so a long text
    // can wrap downwards: a height of 300 leaves 208.
    painter.drawText(QRect(24, top + 28 + 8, width() - 48, height() - top - 36), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     state_.message);
}

}  // namespace tovra
