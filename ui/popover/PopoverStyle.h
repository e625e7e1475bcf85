#pragma once
#include <QColor>
#include <QFont>

namespace tovra::PopoverStyle {

// The system font at `pixels` device-independent pixels and `weight`.
QFont font(int pixels, QFont::Weight weight = QFont::Normal);
// The faintest text, for separators inside a line.
QColor quaternaryText();
// The hairline between the popover's sections (a separator at half opacity).
QColor divider();

}  // namespace tovra::PopoverStyle
