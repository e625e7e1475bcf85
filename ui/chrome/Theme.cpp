/*
 * Defines the dark look as colour values and puts it on widgets through Qt palettes. darkPalette
 * combines the named colours with fixed greys, applyTo installs the result for the whole
 * application, and styleCheckBox then overrides a few roles on a single widget. blend stands
 * apart: it computes a new colour from two given ones and keeps no state.
 */
#include "ui/chrome/Theme.h"

#include <QApplication>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>

namespace tovra::Theme {

QColor accent() {
    static const QColor color(217, 246, 157);
    return color;
}
QColor accentDeep() {
    static const QColor color(168, 215, 117);
    return color;
}
QColor accentSoft() {
    static const QColor color(230, 250, 198);
    return color;
}
QColor onAccent() {
    static const QColor color(20, 28, 5);
    return color;
}
QColor secret() {
    static const QColor color(244, 183, 64);
    return color;
}
QColor pinned() {
    static const QColor color(245, 158, 11);
    return color;
}
QColor danger() {
    static const QColor color(244, 86, 78);
    return color;
}

QColor windowBackground() {
    static const QColor color(36, 36, 38);
    return color;
}
QColor frostedFill() {
    // Dark enough that text stays readable over any desktop without a blur behind it.
    static const QColor color = QColor::fromRgbF(0.11f, 0.11f, 0.12f, 0.92f);
    return color;
}
QColor primaryText() {
    // White at 235/255, about 92 % opacity, so a little of whatever lies beneath tints the text;
    // the two weaker text colours are the same white at about 55 % and 25 %.
    static const QColor color(255, 255, 255, 235);
    return color;
}
QColor secondaryText() {
    static const QColor color(255, 255, 255, 140);
    return color;
}
QColor tertiaryText() {
    static const QColor color(255, 255, 255, 64);
    return color;
}

// Each channel is weighted by its own colour's opacity, mixed, then divided by the mixed opacity.
// Halfway from clear black to opaque white, alpha is 0.5 and each channel 0.5 / 0.5 = 1:
// half-transparent white, where a plain mix would give grey.
QColor blend(const QColor& from, const QColor& to, qreal progress) {
    // Blended premultiplied, so fading from clear does not pass through black.
    const float t = static_cast<float>(progress);
    const auto mix = [t](float x, float y) { return x + (y - x) * t; };
    const float alpha = mix(from.alphaF(), to.alphaF());
    // Guards the division below: alpha is 0 when both ends are clear, and can turn negative when
    // progress lies outside 0 to 1.
    if (alpha <= 0) return QColor(0, 0, 0, 0);
    const auto channel = [&](float a, float b) {
        return std::clamp(mix(a * from.alphaF(), b * to.alphaF()) / alpha, 0.0f, 1.0f);
    };
    // Progress is not limited on entry, so the results are: going from alpha 0.5 to 1 at progress
    // 1.2 gives 1.1, held to 1 here.
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), std::clamp(alpha, 0.0f, 1.0f));
}

QPalette darkPalette() {
    QPalette palette;
    const QColor base(28, 28, 30);
    const QColor button(52, 52, 56);
    const QColor text = primaryText();
    palette.setColor(QPalette::Window, windowBackground());
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, QColor(44, 44, 48));
    palette.setColor(QPalette::ToolTipBase, QColor(50, 50, 54));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, secondaryText());
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, danger());
    palette.setColor(QPalette::Light, QColor(80, 80, 86));
    palette.setColor(QPalette::Midlight, QColor(64, 64, 70));
    palette.setColor(QPalette::Mid, QColor(44, 44, 48));
    palette.setColor(QPalette::Dark, QColor(20, 20, 22));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0));
    palette.setColor(QPalette::Highlight, accent());
    palette.setColor(QPalette::HighlightedText, onAccent());
    palette.setColor(QPalette::Link, accent());
    palette.setColor(QPalette::LinkVisited, accentDeep());
    // setColor without a group writes all groups, so the disabled colours must come after the
    // general ones or they would be overwritten.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, tertiaryText());
    }
    return palette;
}

void styleCheckBox(QWidget& checkBox) {
    QPalette palette = checkBox.palette();
    palette.setColor(QPalette::Base, QColor(58, 58, 63));
    // The rim is drawn in a darker shade of the window colour, which the box never fills.
    palette.setColor(QPalette::Window, QColor(150, 150, 156));
    // Only the active and inactive groups get the accent; a disabled box keeps the check mark
    // colour its palette already had.
    palette.setColor(QPalette::Active, QPalette::Text, accent());
    palette.setColor(QPalette::Inactive, QPalette::Text, accent());
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(40, 40, 44));
    palette.setColor(QPalette::Disabled, QPalette::Window, QColor(90, 90, 96));
    checkBox.setPalette(palette);
}

void applyTo(QApplication& application) {
    // The style goes first because changing it can reset the application palette.
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    application.setPalette(darkPalette());
}

}  // namespace tovra::Theme
