#pragma once
#include <QImage>
#include <QString>

class QWidget;

namespace tovra {

// Offscreen pictures of surfaces (tests and `make screenshots`): the widget as it would
// appear on the desktop, laid out and polished first, transparent where the window is
// translucent or cut away by its mask.
QImage renderWidget(QWidget& widget);
// Renders `widget` to a PNG at `path`, creating the folder; false when it cannot be written.
bool saveWidgetRender(QWidget& widget, const QString& path);

}  // namespace tovra
