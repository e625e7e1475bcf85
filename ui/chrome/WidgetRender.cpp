/*
 * Turns a widget into an image without needing it on screen, and can save that image as a PNG.
 */
#include "ui/chrome/WidgetRender.h"

#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QPixmap>
#include <QWidget>

namespace tovra {

QImage renderWidget(QWidget& widget) {
    widget.ensurePolished();
    if (QLayout* layout = widget.layout()) layout->activate();
    // This format holds each pixel as one QRgb, which the loop below relies on; writing 0 makes it
    // fully transparent.
    QImage image = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRegion mask = widget.mask();
    if (!mask.isEmpty()) {
        // The window system shows nothing of the window outside its mask.
        const qreal dpr = image.devicePixelRatio();
        // The mask is in device-independent pixels, the image in device pixels: at a ratio of 2,
        // column 5 tests mask column 2.
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (!mask.contains(QPoint(static_cast<int>(x / dpr), static_cast<int>(y / dpr)))) line[x] = 0;
            }
        }
    }
    return image;
}

bool saveWidgetRender(QWidget& widget, const QString& path) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    return renderWidget(widget).save(path, "PNG");
}

}  // namespace tovra
