/*
 * Draws the popover's header and footer rows from the values MenuPresenter computes, and reports
 * clicks as signals. New state comes in through setState and setItems, which update the existing
 * widgets where they can; the footer is rebuilt only when its list of items changes shape. The
 * status word and the clip count animate their changes: the label's text is the new value at once,
 * while their own painting draws the steps in between. Both animate only while visible, so a
 * popover opens on settled values.
 */
#include "ui/popover/MenuSections.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/chrome/BrandMark.h"
#include "ui/chrome/CountRoll.h"
#include "ui/chrome/Motion.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/popover/PopoverStyle.h"
#include "ui/popover/StatusDot.h"
#include "ui/popover/SymbolButton.h"

namespace tovra {

namespace {

// The colour goes into the label's own palette under WindowText, the role a QLabel draws its text
// with. The parent owns the label.
QLabel* makeLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

void setColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

}  // namespace

StatusText::StatusText(const AccessibilityPreferences& preferences, QWidget* parent)
    : QLabel(parent), fade_(preferences, Motion::snappy()) {
    // A status may carry a path or a name from outside: never markup.
    setTextFormat(Qt::PlainText);
    connect(&fade_, &ChoiceMotion::changed, this, qOverload<>(&QWidget::update));
}

// Each distinct text gets its position in texts_ as its key in the motion. "Capturing" first gets
// 0 and "Paused" then 1; a return to "Capturing" finds 0 again. Entries must not be removed or
// reordered, since marks still fading look their words up by that position. The same text passes
// the first test only while nothing has been chosen yet.
void StatusText::change(const QString& text) {
    if (text == this->text() && fade_.chosen()) return;
    setText(text);
    auto found = std::find(texts_.begin(), texts_.end(), text);
    if (found == texts_.end()) found = texts_.insert(texts_.end(), text);
    const auto key = static_cast<ChoiceMotion::Key>(found - texts_.begin());
    if (isVisible()) {
        fade_.choose(key);
    } else {
        // Nobody sees a fade on a hidden label, so the new word is settled on directly.
        fade_.settle(key);
    }
    updateGeometry();
}

// A text that was never set has no key and counts as fully transparent.
qreal StatusText::opacityOf(const QString& text) const {
    const auto found = std::find(texts_.begin(), texts_.end(), text);
    return found == texts_.end() ? 0 : fadePose(fade_.progress(found - texts_.begin()));
}

qreal StatusText::fadePose(qreal progress) { return std::clamp(progress, 0.0, 1.0); }

QSize StatusText::sizeHint() const {
    // Wide enough for every word that shows while they cross-fade.
    QSize size = QLabel::sizeHint();
    const QFontMetrics metrics(font());
    for (const ChoiceMarks::Mark& mark : fade_.marks()) {
        size.setWidth(std::max(size.width(), metrics.horizontalAdvance(texts_[static_cast<std::size_t>(mark.key)])));
    }
    return size;
}

// Replaces QLabel's painting, which would draw only the newest text. The words of a cross-fade are
// laid over each other in the same rectangle, each at its own opacity.
void StatusText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    for (const ChoiceMarks::Mark& mark : fade_.marks()) {
        const qreal opacity = fadePose(fade_.progress(mark.key));
        if (opacity <= 0) continue;
        painter.setOpacity(opacity);
        painter.drawText(contentsRect(), static_cast<int>(alignment()), texts_[static_cast<std::size_t>(mark.key)]);
    }
}

MenuHeader::MenuHeader(const AccessibilityPreferences& preferences, int hInset, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(hInset, 12, hInset, 10);
    layout->setSpacing(8);
    layout->addWidget(new BrandMark(18, this));
    layout->addWidget(makeLabel(QStringLiteral("Tovra"), PopoverStyle::font(14, QFont::DemiBold), Theme::primaryText(),
                                this));

    // The dot and the word share one container, so a single visibility call hides both along with
    // their margin.
    statusGroup_ = new QWidget(this);
    auto* status = new QHBoxLayout(statusGroup_);
    status->setContentsMargins(2, 0, 0, 0);
    status->setSpacing(5);
    dot_ = new StatusDot(preferences, statusGroup_);
    status->addWidget(dot_);
    status_ = new StatusText(preferences, statusGroup_);
    status_->setFont(PopoverStyle::font(11));
    setColour(status_, Theme::secondaryText());
    status->addWidget(status_);
    layout->addWidget(statusGroup_);
    layout->addStretch(1);

    const SymbolButton::Look look{QSize(28, 28), 13, 28};
    camera_ = new SymbolButton(preferences, look, MenuPresenter::cameraSymbol, MenuPresenter::cameraTooltip,
                               Theme::primaryText(), this);
    // Starts without symbol and tooltip; the first setState supplies them.
    pause_ = new SymbolButton(preferences, look, QString(), QString(), Theme::primaryText(), this);
    layout->addWidget(camera_);
    layout->addWidget(pause_);
    connect(camera_, &QAbstractButton::clicked, this, &MenuHeader::cameraClicked);
    connect(pause_, &QAbstractButton::clicked, this, &MenuHeader::pauseClicked);
}

// Visibility is set before the contents because the status text and the pause button read it to
// choose between animating and changing at once. A lock therefore hides them first and their
// change is not animated.
void MenuHeader::setState(const MenuPresenter::Header& state) {
    statusGroup_->setVisible(state.showsStatus);
    camera_->setVisible(state.showsStatus);
    pause_->setVisible(state.showsStatus);
    dot_->setActive(state.dotActive);
    status_->change(state.statusText);
    // isVisible is also false while a parent is hidden, so a header filled before its panel is
    // shown gets its symbol without a transition.
    if (pause_->isVisible()) {
        pause_->replaceSymbol(state.pauseSymbol);
    } else {
        pause_->setSymbol(state.pauseSymbol);
    }
    pause_->setToolTip(state.pauseTooltip);
}

ClipCountLabel::ClipCountLabel(const AccessibilityPreferences& preferences, QWidget* parent)
    : QLabel(parent), preferences_(preferences) {
    roll_.setStartValue(0.0);
    roll_.setEndValue(1.0);
    connect(&roll_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Only a running roll may move progress_. A value announced while the animation is
        // stopped, for instance as its settings change, would overwrite the resting value of 1.
        if (roll_.state() != QAbstractAnimation::Running) return;
        progress_ = value.toReal();
        updateGeometry();
        update();
    });
    // Dropping the old number ends the roll for sizeHint too, which gives back any extra width it
    // had reserved.
    connect(&roll_, &QVariantAnimation::finished, this, [this] {
        from_.reset();
        progress_ = 1;
        updateGeometry();
        update();
    });
}

// Takes the old count and whether there was a text before overwriting them. Going from 12 to 9 on
// screen leaves count_ at 9 and the text at "9 clips", with from_ at 12 and progress_ at 0 until
// the roll moves it. A first count, a hidden label or a duration of 0 shows the new number
// directly.
void ClipCountLabel::setCount(std::size_t count, const QString& text) {
    if (count == count_ && text == this->text()) return;  // a roll under way goes on
    const bool changed = count != count_ && !this->text().isEmpty();
    const std::size_t was = count_;
    count_ = count;
    setText(text);
    // Stopping a roll midway does not emit finished, so its leftovers are cleared here by hand.
    roll_.stop();
    from_.reset();
    progress_ = 1;
    Motion::snappy().apply(roll_, preferences_);
    // The digits roll from a number that was on screen, not from the one the popover was
    // built with before its first list.
    if (changed && shown_ && isVisible() && roll_.duration() > 0) {
        from_ = was;
        progress_ = 0;
        roll_.start();
    }
    updateGeometry();
    update();
}

QSize ClipCountLabel::sizeHint() const {
    // Wide enough for the longer of the two numbers while they roll.
    QSize size = QLabel::sizeHint();
    if (from_) {
        const QString number = QString::number(count_);
        const QString old = QString::number(*from_);
        // The text already holds the new number, so only the old one's excess is added. With
        // digits 7 pixels wide, 100 to 99 adds 21 - 14 = 7, and 9 to 10 adds nothing.
        size.setWidth(size.width() + std::max(0, fontMetrics().horizontalAdvance(old) -
                                                      fontMetrics().horizontalAdvance(number)));
    }
    return size;
}

void ClipCountLabel::paintEvent(QPaintEvent*) {
    // Set by painting rather than by showing, as a label can be visible before anything of it has
    // been drawn.
    shown_ = true;
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QString number = QString::number(count_);
    const QString from = from_ ? QString::number(*from_) : number;
    const QRectF area = contentsRect();
    // The flag gives the direction: true from 3 to 5, false from 5 to 3 and when nothing rolls.
    CountRoll::paint(painter, area, from, number, from_ && count_ > *from_, progress_);
    // The words after the number follow its width as the digits roll.
    const qreal x = area.left() + CountRoll::width(painter, from, number, progress_);
    // Cuts the number off the front of the text, so "25 clips" leaves " clips". The text must
    // therefore begin with the count in plain digits, as clipCount writes it; a grouped number
    // would be cut in the wrong place.
    painter.drawText(QRectF(x, area.top(), area.right() - x, area.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     text().mid(number.size()));
}

MenuFooter::MenuFooter(const AccessibilityPreferences& preferences, int hInset, QWidget* parent)
    : QWidget(parent), preferences_(preferences) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(hInset, 8, hInset, 8);
    layout->setSpacing(8);
}

// Two lists have the same shape when their types and actions match in order. A new count then
// keeps the widgets, and with them a roll under way; locking goes from eight items to three and
// rebuilds the row.
void MenuFooter::setItems(const std::vector<MenuPresenter::FooterItem>& items) {
    using Type = MenuPresenter::FooterItem::Type;
    bool sameShape = items.size() == items_.size();
    for (std::size_t i = 0; sameShape && i < items.size(); ++i) {
        sameShape = items[i].type == items_[i].type && items[i].action == items_[i].action;
    }
    if (sameShape) {
        // Only texts change: the count, and the help that names a shortcut's keys.
        for (const auto& item : items) {
            if (item.type == Type::count && count_) count_->setCount(item.count, item.text);
            if (item.action && buttons_.count(*item.action)) buttons_[*item.action]->setToolTip(item.tooltip);
        }
        items_ = items;
        return;
    }
    items_ = items;
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    while (QLayoutItem* old = layout->takeAt(0)) {
        if (QWidget* w = old->widget()) {
            // A button emits triggered from inside its own click, and a slot may lead back here,
            // so deleting it on the spot would pull it from under its handler.
            w->hide();  // gone at once; deleted once control is back in the event loop
            w->deleteLater();
        }
        // takeAt hands over the layout item but not its widget, so each is disposed of separately.
        delete old;
    }
    // Cleared before the rebuild so that button and setItems cannot reach widgets waiting for
    // deletion.
    buttons_.clear();
    count_ = nullptr;
    for (const auto& item : items_) {
        switch (item.type) {
            case Type::spacer: layout->addStretch(1); break;
            case Type::count: {
                count_ = new ClipCountLabel(preferences_, this);
                count_->setFont(PopoverStyle::font(11));
                setColour(count_, Theme::tertiaryText());
                // The new label has no text yet, so this first count appears without rolling.
                count_->setCount(item.count, item.text);
                layout->addWidget(count_);
                count_->show();  // at once, not when the layout gets round to it
                break;
            }
            case Type::link:
            case Type::icon: {
                const SymbolButton::Look look = item.type == Type::link ? SymbolButton::Look{QSize(30, 26), 14, 0}
                                                                        : SymbolButton::Look{QSize(18, 18), 13, 0};
                auto* button =
                    new SymbolButton(preferences_, look, item.symbol, item.tooltip, Theme::secondaryText(), this);
                // Link and icon items must carry an action, as it is read unchecked. It is copied
                // for the handler because item refers into items_, which the next setItems
                // replaces.
                const auto action = *item.action;
                connect(button, &QAbstractButton::clicked, this, [this, action] { emit triggered(action); });
                layout->addWidget(button);
                button->show();
                buttons_[action] = button;
                break;
            }
        }
    }
}

// Null for an action the current items lack, such as the gallery while locked.
SymbolButton* MenuFooter::button(MenuPresenter::FooterAction action) const {
    auto it = buttons_.find(action);
    return it == buttons_.end() ? nullptr : it->second;
}

// Runs left to right as shown, passing over the spacer and the count, which have no action.
std::vector<MenuPresenter::FooterAction> MenuFooter::actions() const {
    std::vector<MenuPresenter::FooterAction> out;
    for (const auto& item : items_) {
        if (item.action) out.push_back(*item.action);
    }
    return out;
}

}  // namespace tovra
