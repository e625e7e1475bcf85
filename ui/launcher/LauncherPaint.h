#pragma once
#include <QColor>
#include <QFont>

namespace tovra::LauncherPaint {

// The system font at a pixel size (the surfaces' points are device-independent pixels).
inline QFont pixelFont(int size, QFont::Weight weight = QFont::Normal) {
    QFont font;
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

inline QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(alpha);
    return color;
}

}  // namespace tovra::LauncherPaint
