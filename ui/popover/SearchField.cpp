#include "ui/popover/SearchField.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/popover/MenuPresenter.h"
#include "ui/popover/PopoverStyle.h"
#include "ui/popover/SymbolButton.h"

namespace tovra {

SearchField::SearchField(const AccessibilityPreferences& preferences, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(11, 7, 11, 7);
    layout->setSpacing(8);

    auto* glass = new QLabel(this);
    glass->setPixmap(SymbolIcon::pixmap(QStringLiteral("magnifyingglass"), 13, Theme::secondaryText(),
                                        devicePixelRatioF()));
    glass->setFixedSize(13, 13);
    layout->addWidget(glass);

    edit_ = new QLineEdit(this);
    edit_->setFrame(false);
    edit_->setPlaceholderText(MenuPresenter::searchPlaceholder);
    edit_->setFont(PopoverStyle::font(13));
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = edit_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Theme::primaryText());
    palette.setColor(QPalette::PlaceholderText, Theme::tertiaryText());
    palette.setColor(QPalette::Highlight, Theme::accent());
    palette.setColor(QPalette::HighlightedText, Theme::onAccent());
    edit_->setPalette(palette);
    edit_->setTextMargins(0, 0, 0, 0);
    edit_->installEventFilter(this);
    layout->addWidget(edit_, 1);

    clear_ = new SymbolButton(preferences, {QSize(14, 14), 13, 0}, QStringLiteral("xmark.circle.fill"), QString(),
                              Theme::tertiaryText(), this);
    clear_->hide();
    layout->addWidget(clear_);
    connect(clear_, &QAbstractButton::clicked, edit_, &QLineEdit::clear);

    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        clear_->setVisible(!text.isEmpty());
        emit textChanged(text);
    });
}

bool SearchField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
    return QWidget::eventFilter(watched, event);
}

void SearchField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(path, QColor(255, 255, 255, 15));
    QColor outline = Theme::accent();
    outline.setAlphaF(0.55);
    painter.setPen(QPen(edit_->hasFocus() ? outline : QColor(255, 255, 255, 20), 1));
    painter.drawPath(path);
}

}  // namespace tovra
