#pragma once
#include <QColor>
#include <QPalette>

class QApplication;
class QWidget;

namespace tovra {

// The program's named colours, the same on every surface and whatever the desktop theme.
// Each is made once, on first use (thread-safe function statics).
namespace Theme {

QColor accent();      // the accent and tint colour of every surface
QColor accentDeep();  // darker accent, for gradients
QColor accentSoft();  // lighter accent, for gradients
QColor onAccent();    // text and symbols drawn on accent fills
QColor secret();      // marks clips that contain a secret
QColor pinned();      // marks favourite (pinned) clips
QColor danger();      // destructive actions

// The dark surfaces' own colours.
QColor windowBackground();  // the opaque window colour (solid backdrops)
QColor frostedFill();       // the translucent backdrop fill where a compositor blends it
QColor primaryText();
QColor secondaryText();
QColor tertiaryText();

// The colour `progress` of the way from `from` to `to` (0 → 1), channels blended
// premultiplied by their opacity.
QColor blend(const QColor& from, const QColor& to, qreal progress);

// The fixed dark palette of every surface.
QPalette darkPalette();
// A check box whose box shows on the dark surfaces: a lighter box with a visible rim (the
// style draws both from the palette) and an accent check mark.
void styleCheckBox(QWidget& checkBox);
// Fusion style plus the dark palette, so renders look alike on every desktop.
void applyTo(QApplication& application);

}  // namespace Theme
}  // namespace tovra
