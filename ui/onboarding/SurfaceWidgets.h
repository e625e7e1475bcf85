#pragma once
#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QSize>
#include <QString>

class QWidget;

namespace tovra {

class AccessibilityPreferences;
class FrostedSurface;
class WindowSystem;

// Small building blocks the first-run, what's-new and feedback surfaces share.
namespace surface {

// Makes `window` a fixed-size dark surface tinted with the accent and fills it with a square
// frosted backdrop, which it returns for the content's layout.
FrostedSurface* frostedWindow(QWidget& window, QSize size, AccessibilityPreferences& preferences,
                              WindowSystem& windowSystem);
// A label in the system font at `pixelSize`, with weight, colour and tracking.
QLabel* text(const QString& content, qreal pixelSize, QFont::Weight weight, const QColor& colour,
             qreal tracking = 0, QWidget* parent = nullptr);
// A symbol drawn into a size × size label.
QLabel* symbol(const QString& name, int size, const QColor& tint, QWidget* parent = nullptr);
// A symbol beside a text ("Granted", "Version 2.0", hints), in one colour.
QWidget* symbolLabel(const QString& symbolName, const QString& content, qreal pixelSize, QFont::Weight weight,
                     const QColor& colour, QWidget* parent = nullptr);
// The bordered prominent button: accent fill, dark text. `large` is the large control size.
QPushButton* prominentButton(const QString& title, bool large = false, QWidget* parent = nullptr);
// Sets a prominent button's title and leading symbol.
void setButtonContent(QPushButton& button, const QString& title, const QString& symbolName = {});
// A borderless text button.
QPushButton* borderlessButton(const QString& title, QWidget* parent = nullptr);
// A text link in the caption style that looks like text and shows a pointing hand.
QPushButton* linkButton(const QString& title, QWidget* parent = nullptr);
// A one-pixel rule of white at `opacity`.
QWidget* divider(qreal opacity, Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);
// The "Optional" capsule.
QLabel* optionalBadge(QWidget* parent = nullptr);

// Font sizes of the text styles, in device-independent pixels.
inline constexpr qreal caption = 10;
inline constexpr qreal callout = 12;
inline constexpr qreal body = 13;
inline constexpr qreal title2 = 17;
inline constexpr qreal title = 22;
inline constexpr qreal largeTitle = 26;

}  // namespace surface
}  // namespace tovra
