/*
 * Creates the styled labels, buttons and window background that several surfaces share, so that
 * fonts, colours and spacing come from one place. Each function builds a widget, styles it once
 * from the theme's current values and hands it back. A widget made without a parent belongs to the
 * caller until a layout or parent takes it.
 */
#include "ui/onboarding/SurfaceWidgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/chrome/FrostedSurface.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"

namespace tovra::surface {
namespace {

// Writes a colour in style sheet form with the alpha as a fraction of three decimals: white with
// alpha 30 gives 30 / 255 = 0.1176, so "rgba(255,255,255,0.118)".
QString rgba(const QColor& colour) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alphaF(), 0, 'f', 3);
}

}  // namespace

// Expects a window without a layout, since it installs its own. The zero margins let the backdrop
// cover the window edge to edge, and the palette set here is inherited by child widgets that do
// not set their own colours.
FrostedSurface* frostedWindow(QWidget& window, QSize size, AccessibilityPreferences& preferences,
                              WindowSystem& windowSystem) {
    window.setFixedSize(size);
    QPalette tinted = Theme::darkPalette();
    tinted.setColor(QPalette::Highlight, Theme::accent());
    window.setPalette(tinted);
    auto* root = new QVBoxLayout(&window);
    root->setContentsMargins(0, 0, 0, 0);
    // Made as the window's child from the start: a parentless surface would shape itself.
    auto* backdrop = new FrostedSurface(preferences, windowSystem, &window);
    backdrop->setCornerRadius(0);
    root->addWidget(backdrop);
    return backdrop;
}

QLabel* text(const QString& content, qreal pixelSize, QFont::Weight weight, const QColor& colour, qreal tracking,
             QWidget* parent) {
    auto* label = new QLabel(content, parent);
    QFont font = label->font();
    // Pixel sizes are whole numbers in QFont, so a fractional size is rounded: 12.6 becomes 13.
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(weight);
    if (tracking != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    // Shows the content literally; by default QLabel would render text that looks like markup as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* symbol(const QString& name, int size, const QColor& tint, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Drawn for the label's device pixel ratio at this moment, so the symbol is sharp on a
    // high-density screen while the label still measures size × size.
    label->setPixmap(SymbolIcon::pixmap(name, size, tint, label->devicePixelRatioF()));
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QWidget* symbolLabel(const QString& symbolName, const QString& content, qreal pixelSize, QFont::Weight weight,
                     const QColor& colour, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The symbol is two pixels larger than the text: beside 11-pixel text it measures 13.
    layout->addWidget(symbol(symbolName, qRound(pixelSize + 2), colour));
    QLabel* label = text(content, pixelSize, weight, colour);
    label->setAccessibleName(content);
    layout->addWidget(label);
    return row;
}

QPushButton* prominentButton(const QString& title, bool large, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    const QColor accent = Theme::accent();
    const QColor on = Theme::onAccent();
    QColor pressed = Theme::accentDeep();
    // Each arg() call fills the lowest-numbered markers left, so the order of the calls must
    // follow the numbers: two colours for %1 and %2, four sizes for %3 to %6, three colours for %7
    // to %9. The large button gets radius 8, padding 8 by 18 and 14-pixel text; the normal one
    // radius 6, padding 5 by 14 and 13-pixel text.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %3px;"
                                         " padding: %4px %5px; font-weight: 600; font-size: %6px; }"
                                         "QPushButton:pressed { background: %7; }"
                                         "QPushButton:disabled { background: %8; color: %9; }")
                              .arg(rgba(accent), rgba(on))
                              .arg(large ? 8 : 6)
                              .arg(large ? 8 : 5)
                              .arg(large ? 18 : 14)
                              .arg(large ? 14 : 13)
                              .arg(rgba(pressed), rgba(QColor(255, 255, 255, 30)), rgba(Theme::secondaryText())));
    button->setCursor(Qt::PointingHandCursor);
    // Keeps a dialog from treating the button as the one that Return presses.
    button->setAutoDefault(false);
    return button;
}

void setButtonContent(QPushButton& button, const QString& title, const QString& symbolName) {
    if (symbolName.isEmpty()) {
        button.setText(title);
        button.setIcon({});
        return;
    }
    // A little air between the symbol and the title.
    button.setText(QStringLiteral(" ") + title);
    // The tint is picked from the enabled state at the time of the call and is not updated later.
    // Call this again after enabling or disabling the button, or the symbol no longer matches the
    // title's colour.
    const QColor tint = button.isEnabled() ? Theme::onAccent() : Theme::secondaryText();
    button.setIcon(SymbolIcon::icon(symbolName, tint, 16));
    button.setIconSize(QSize(15, 15));
}

QPushButton* borderlessButton(const QString& title, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; font-size: 13px; padding: 5px 8px; }"
                                         "QPushButton:pressed { color: %2; }"
                                         "QPushButton:disabled { color: %3; }")
                              .arg(rgba(Theme::primaryText()), rgba(Theme::secondaryText()), rgba(Theme::tertiaryText())));
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    return button;
}

QPushButton* linkButton(const QString& title, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setFlat(true);
    // The caption size is a qreal, but arg() prints 10 without decimals, which gives "10px".
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; font-size: %2px; padding: 0; text-align: left; }"
                                         "QPushButton:hover { text-decoration: underline; }")
                              .arg(rgba(Theme::secondaryText()))
                              .arg(caption));
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    return button;
}

QWidget* divider(qreal opacity, Qt::Orientation orientation, QWidget* parent) {
    auto* line = new QWidget(parent);
    // Lets a bare QWidget paint the background from its style sheet.
    line->setAttribute(Qt::WA_StyledBackground);
    // Opacity runs from 0 to 1 and is rounded to a whole alpha step: 0.08 × 255 = 20.4, so alpha
    // 20, written as 0.078. Only the thickness is fixed below; the length comes from the layout.
    line->setStyleSheet(QStringLiteral("background: %1;").arg(rgba(QColor(255, 255, 255, qRound(opacity * 255)))));
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

QLabel* optionalBadge(QWidget* parent) {
    QLabel* badge = text(QStringLiteral("Optional"), caption, QFont::DemiBold, Theme::secondaryText(), 0, parent);
    badge->setStyleSheet(QStringLiteral("QLabel { background: rgba(255,255,255,0.10); border-radius: 8px; padding: 3px 8px; }"));
    // Holds the badge at its size hint, so a layout with room to spare does not stretch the
    // capsule.
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return badge;
}

}  // namespace tovra::surface
