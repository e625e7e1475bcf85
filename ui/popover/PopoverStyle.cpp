/*
 * Builds the popover's fonts by pixel size and its two translucent whites, with alpha 46 and 20.
 */
#include "ui/popover/PopoverStyle.h"

namespace tovra::PopoverStyle {

QFont font(int pixels, QFont::Weight weight) {
    QFont f;
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

QColor quaternaryText() { return {255, 255, 255, 46}; }

QColor divider() { return {255, 255, 255, 20}; }

}  // namespace tovra::PopoverStyle
