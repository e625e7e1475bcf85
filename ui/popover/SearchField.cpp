/*
 * Paints a capsule around a frameless QLineEdit and keeps the clear button and the outline in step
 * with it. Each text change, typed or set by code, runs through one lambda that shows or hides the
 * button and then emits this widget's textChanged. Focus takes another path: the event filter
 * picks a target for focusLook_, whose changed signal asks for a repaint, and paintEvent reads the
 * outline's progress back.
 */
#include "ui/popover/SearchField.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "ui/chrome/Motion.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/popover/MenuPresenter.h"
#include "ui/popover/PopoverStyle.h"
#include "ui/popover/SymbolButton.h"

namespace tovra {

SearchField::SearchField(const AccessibilityPreferences& preferences, QWidget* parent)
    : QWidget(parent), focusLook_(preferences, Motion::snappy()) {
    // Key 0 stands for unlit and key 1 for lit; outlineLit() reads the progress of key 1.
    focusLook_.settle(0);
    connect(&focusLook_, &ChoiceMotion::changed, this, qOverload<>(&QWidget::update));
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
    // The capsule's outline already shows the focus, so the native macOS ring is turned off.
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = edit_->palette();
    // With a transparent base the capsule painted by the parent shows through the field.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Theme::primaryText());
    palette.setColor(QPalette::PlaceholderText, Theme::tertiaryText());
    palette.setColor(QPalette::Highlight, Theme::accent());
    palette.setColor(QPalette::HighlightedText, Theme::onAccent());
    edit_->setPalette(palette);
    edit_->setTextMargins(0, 0, 0, 0);
    // Focus events go to the line edit rather than to this widget, so they have to be watched from
    // outside.
    edit_->installEventFilter(this);
    layout->addWidget(edit_, 1);

    clear_ = new SymbolButton(preferences, {QSize(14, 14), 13, 0}, QStringLiteral("xmark.circle.fill"), QString(),
                              Theme::tertiaryText(), this);
    clear_->hide();
    layout->addWidget(clear_);
    // Clearing emits the line edit's textChanged, so the handler below also hides the button and
    // passes on the empty text.
    connect(clear_, &QAbstractButton::clicked, edit_, &QLineEdit::clear);

    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        clear_->setVisible(!text.isEmpty());
        emit textChanged(text);
    });
}

bool SearchField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const ChoiceMotion::Key lit = event->type() == QEvent::FocusIn ? 1 : 0;
        // A hidden field jumps straight to its new look, so it doesn't appear with a turn still
        // under way.
        if (isVisible()) {
            focusLook_.choose(lit);
        } else {
            focusLook_.settle(lit);
        }
    }
    // The base filter returns false, so the line edit still handles its own focus event.
    return QWidget::eventFilter(watched, event);
}

QColor SearchField::outline(qreal lit) {
    QColor accent = Theme::accent();
    accent.setAlphaF(0.55f);
    // Clamping holds the blend between its two ends: a progress of 1.05 gives the same colour as
    // 1.
    return Theme::blend(QColor(255, 255, 255, 20), accent, std::clamp(lit, 0.0, 1.0));
}

void SearchField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(path, QColor(255, 255, 255, 15));
    painter.setPen(QPen(outline(outlineLit()), 1));
    painter.drawPath(path);
}

}  // namespace tovra
