#include "ui/popover/MenuSections.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/chrome/BrandMark.h"
#include "ui/chrome/PressableButtonStyle.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/popover/PopoverStyle.h"
#include "ui/popover/StatusDot.h"
#include "ui/popover/SymbolButton.h"

namespace tovra {

namespace {

QLabel* makeLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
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

MenuHeader::MenuHeader(const AccessibilityPreferences& preferences, int hInset, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(hInset, 12, hInset, 10);
    layout->setSpacing(8);
    layout->addWidget(new BrandMark(18, this));
    layout->addWidget(makeLabel(QStringLiteral("Tovra"), PopoverStyle::font(14, QFont::DemiBold), Theme::primaryText(),
                                this));

    statusGroup_ = new QWidget(this);
    auto* status = new QHBoxLayout(statusGroup_);
    status->setContentsMargins(2, 0, 0, 0);
    status->setSpacing(5);
    dot_ = new StatusDot(preferences, statusGroup_);
    status->addWidget(dot_);
    status_ = makeLabel(QString(), PopoverStyle::font(11), Theme::secondaryText(), statusGroup_);
    status->addWidget(status_);
    layout->addWidget(statusGroup_);
    layout->addStretch(1);

    const SymbolButton::Look look{QSize(28, 28), 13, 28};
    camera_ = new SymbolButton(preferences, look, MenuPresenter::cameraSymbol, MenuPresenter::cameraTooltip,
                               Theme::primaryText(), this);
    pause_ = new SymbolButton(preferences, look, QString(), QString(), Theme::primaryText(), this);
    layout->addWidget(camera_);
    layout->addWidget(pause_);
    connect(camera_, &QAbstractButton::clicked, this, &MenuHeader::cameraClicked);
    connect(pause_, &QAbstractButton::clicked, this, &MenuHeader::pauseClicked);
}

void MenuHeader::setState(const MenuPresenter::Header& state) {
    statusGroup_->setVisible(state.showsStatus);
    camera_->setVisible(state.showsStatus);
    pause_->setVisible(state.showsStatus);
    dot_->setActive(state.dotActive);
    status_->setText(state.statusText);
    pause_->setSymbol(state.pauseSymbol);
    pause_->setToolTip(state.pauseTooltip);
}

UnlockButton::UnlockButton(const AccessibilityPreferences& preferences, QWidget* parent) : QAbstractButton(parent) {
    setText(MenuPresenter::unlockTitle);
    setFont(PopoverStyle::font(13, QFont::DemiBold));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    PressableButtonStyle::attach(*this, preferences);
}

QSize UnlockButton::sizeHint() const { return {200, QFontMetrics(font()).height() + 18}; }

void UnlockButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect());
    QPainterPath path;
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    QLinearGradient gradient(capsule.topLeft(), capsule.bottomRight());
    gradient.setColorAt(0, Theme::accentSoft());
    gradient.setColorAt(0.5, Theme::accent());
    gradient.setColorAt(1, Theme::accentDeep());
    painter.fillPath(path, gradient);

    const QFontMetrics metrics(font());
    const int glyph = 13;
    const int gap = 6;
    const int contentWidth = glyph + gap + metrics.horizontalAdvance(text());
    const qreal x = (width() - contentWidth) / 2.0;
    SymbolIcon::paint(painter, QRectF(x, (height() - glyph) / 2.0, glyph, glyph), MenuPresenter::unlockSymbol,
                      Theme::onAccent());
    painter.setFont(font());
    painter.setPen(Theme::onAccent());
    painter.drawText(QRectF(x + glyph + gap, 0, width() - x - glyph - gap, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
}

LockedView::LockedView(const AccessibilityPreferences& preferences, int width, QWidget* parent)
    : QWidget(parent), textWidth_(width - 2 * 20) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 28, 20, 28);
    layout->setSpacing(12);
    auto* mark = new BrandMark(44, this);
    layout->addWidget(mark, 0, Qt::AlignHCenter);
    title_ = makeLabel(QString(), PopoverStyle::font(15, QFont::DemiBold), Theme::primaryText(), this);
    title_->setAlignment(Qt::AlignCenter);
    layout->addWidget(title_);
    explanation_ = makeLabel(QString(), PopoverStyle::font(12), Theme::secondaryText(), this);
    explanation_->setAlignment(Qt::AlignCenter);
    explanation_->setWordWrap(true);
    layout->addWidget(explanation_);
    unlock_ = new UnlockButton(preferences, this);
    layout->addWidget(unlock_);
    connect(unlock_, &QAbstractButton::clicked, this, &LockedView::unlockClicked);
}

void LockedView::setText(const MenuPresenter::LockedText& text) {
    title_->setText(text.title);
    explanation_->setText(text.explanation);
    // The popover's height follows its sections' size hints, which know nothing of wrapping.
    explanation_->setFixedHeight(explanation_->heightForWidth(textWidth_));
    setColour(explanation_, text.isError ? Theme::danger() : Theme::secondaryText());
}

MenuFooter::MenuFooter(const AccessibilityPreferences& preferences, int hInset, QWidget* parent)
    : QWidget(parent), preferences_(preferences) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(hInset, 8, hInset, 8);
    layout->setSpacing(8);
}

void MenuFooter::setItems(const std::vector<MenuPresenter::FooterItem>& items) {
    using Type = MenuPresenter::FooterItem::Type;
    bool sameShape = items.size() == items_.size();
    for (std::size_t i = 0; sameShape && i < items.size(); ++i) {
        sameShape = items[i].type == items_[i].type && items[i].action == items_[i].action;
    }
    if (sameShape) {
        // Only texts change: the count, and nothing else while the shape holds.
        for (const auto& item : items) {
            if (item.type == Type::count && count_) count_->setText(item.text);
        }
        items_ = items;
        return;
    }
    items_ = items;
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    while (QLayoutItem* old = layout->takeAt(0)) {
        if (QWidget* w = old->widget()) {
            w->hide();  // gone at once; deleted once control is back in the event loop
            w->deleteLater();
        }
        delete old;
    }
    buttons_.clear();
    count_ = nullptr;
    for (const auto& item : items_) {
        switch (item.type) {
            case Type::spacer: layout->addStretch(1); break;
            case Type::count: {
                count_ = makeLabel(item.text, PopoverStyle::font(11), Theme::tertiaryText(), this);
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

SymbolButton* MenuFooter::button(MenuPresenter::FooterAction action) const {
    auto it = buttons_.find(action);
    return it == buttons_.end() ? nullptr : it->second;
}

std::vector<MenuPresenter::FooterAction> MenuFooter::actions() const {
    std::vector<MenuPresenter::FooterAction> out;
    for (const auto& item : items_) {
        if (item.action) out.push_back(*item.action);
    }
    return out;
}

}  // namespace tovra
