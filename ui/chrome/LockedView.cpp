/*
 * Builds the panel shown in place of a list while the vault is locked, and connects it to the
 * controller. Status text runs one way, from the controller through lockedText into setText, which
 * updates both labels and the error colour together. A press runs the other way: the button's
 * click becomes the view's unlockClicked, which follow ties to the controller's unlock. Without
 * follow the view shows the plain invitation and its owner handles the signal.
 */
#include "ui/chrome/LockedView.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <optional>

#include "controller/ClipboardController.h"
#include "ui/chrome/BrandMark.h"
#include "ui/chrome/PressableButtonStyle.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"

namespace tovra {
namespace {

QFont pixelFont(int pixels, QFont::Weight weight = QFont::Normal) {
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QLabel* makeLabel(const QFont& font, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Plain text keeps characters such as < and & in a message from being read as markup.
    label->setTextFormat(Qt::PlainText);  // a failure's text may name a path
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

}  // namespace

LockedText lockedText(const QString& status) {
    // Any non-empty status counts as an error here, so it replaces the invitation and takes the
    // danger colour.
    if (!status.isEmpty()) return {QStringLiteral("Vault locked"), status, true};
    return {QStringLiteral("Vault locked"), QStringLiteral("Unlock to see your encrypted history."), false};
}

UnlockButton::UnlockButton(const AccessibilityPreferences* preferences, QWidget* parent) : QAbstractButton(parent) {
    setText(unlockTitle);
    setFont(pixelFont(13, QFont::DemiBold));
    // The button takes no focus from a click or the Tab key, so focus stays where it was.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (preferences) PressableButtonStyle::attach(*this, *preferences);
}

// The fixed vertical policy makes this height binding, while 200 is only a preferred width that
// the layout may stretch.
QSize UnlockButton::sizeHint() const { return {200, QFontMetrics(font()).height() + 18}; }

void UnlockButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect());
    QPainterPath path;
    // A radius of half the height makes each end a semicircle.
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    QLinearGradient gradient(capsule.topLeft(), capsule.bottomRight());
    gradient.setColorAt(0, Theme::accentSoft());
    gradient.setColorAt(0.5, Theme::accent());
    gradient.setColorAt(1, Theme::accentDeep());
    painter.fillPath(path, gradient);

    const QFontMetrics metrics(font());
    const int glyph = 13;
    const int gap = 6;
    // Glyph, gap and text are centred as one group: in a width of 200 with text 50 wide the group
    // takes 69, so the glyph starts at 65.5 and the text at 84.5.
    const int contentWidth = glyph + gap + metrics.horizontalAdvance(text());
    const qreal x = (width() - contentWidth) / 2.0;
    SymbolIcon::paint(painter, QRectF(x, (height() - glyph) / 2.0, glyph, glyph), unlockSymbol, Theme::onAccent());
    painter.setFont(font());
    painter.setPen(Theme::onAccent());
    painter.drawText(QRectF(x + glyph + gap, 0, width() - x - glyph - gap, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
}

LockedView::LockedView(const AccessibilityPreferences* preferences, const Look& look, QWidget* parent)
    : QWidget(parent), textWidth_(look.textWidth) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(look.margins);
    layout->setSpacing(look.spacing);
    // Centred in whatever room the surface gives; the stretches add nothing to the size hint.
    layout->addStretch(1);
    if (look.markSize > 0) layout->addWidget(new BrandMark(look.markSize, this), 0, Qt::AlignHCenter);
    title_ = makeLabel(pixelFont(look.titlePixels, QFont::DemiBold), Theme::primaryText(), this);
    title_->setObjectName(QStringLiteral("lockedTitle"));
    layout->addWidget(title_);
    explanation_ = makeLabel(pixelFont(look.textPixels), Theme::secondaryText(), this);
    explanation_->setObjectName(QStringLiteral("lockedExplanation"));
    explanation_->setWordWrap(true);
    layout->addWidget(explanation_);
    unlock_ = new UnlockButton(preferences, this);
    // A fixed width needs the centring alignment; without one, the button is added unaligned so
    // that it fills the row.
    if (look.buttonWidth > 0) {
        unlock_->setFixedWidth(look.buttonWidth);
        layout->addWidget(unlock_, 0, Qt::AlignHCenter);
    } else {
        layout->addWidget(unlock_);
    }
    layout->addStretch(1);
    connect(unlock_, &QAbstractButton::clicked, this, &LockedView::unlockClicked);
    // Comes last because setText uses both labels; it also gives the view its wording before a
    // controller is followed.
    setText(lockedText(QString()));
}

void LockedView::setText(const LockedText& text) {
    title_->setText(text.title);
    explanation_->setText(text.explanation);
    // A surface whose height follows its sections' size hints knows nothing of wrapping.
    if (textWidth_ > 0) explanation_->setFixedHeight(explanation_->heightForWidth(textWidth_));
    QPalette palette = explanation_->palette();
    // Set on every call, so the danger colour does not outlast the error.
    palette.setColor(QPalette::WindowText, text.isError ? Theme::danger() : Theme::secondaryText());
    explanation_->setPalette(palette);
}

void LockedView::follow(ClipboardController& controller) {
    // The signal reports only later changes, so the current status is read once here.
    setText(lockedText(controller.status()));
    // With this view as context, Qt drops the connection when the view is destroyed, before the
    // lambda could use a dangling `this`. Each call to follow adds connections, so call it once
    // per view.
    connect(&controller, &ClipboardController::statusChanged, this,
            [this, &controller] { setText(lockedText(controller.status())); });
    connect(this, &LockedView::unlockClicked, &controller, [&controller] { controller.unlockAndStart(std::nullopt); });
}

}  // namespace tovra
