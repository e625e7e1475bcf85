/*
 * Turns a card's rectangle into global coordinates and writes one trace line, leaving out a call
 * that repeats the last id and rectangle, so steady repaints add nothing.
 */
#include "ui/clip/CardTrace.h"

#include <QWidget>

#include "ui/chrome/TraceLines.h"

namespace tovra {

bool CardTrace::requested() { return TraceLines::requested(u"card"); }

void CardTrace::card(const QWidget& device, const QRectF& inDevice, qint64 clipID) {
    // Only the top-left corner is mapped; the size is rounded as given.
    const QRect global(device.mapToGlobal(inDevice.topLeft().toPoint()), inDevice.size().toSize());
    if (clipID == lastID_ && global == lastRect_) return;
    lastID_ = clipID;
    lastRect_ = global;
    TraceLines::write(QStringLiteral("card %1 %2 %3 %4 %5 ")
                          .arg(global.x())
                          .arg(global.y())
                          .arg(global.width())
                          .arg(global.height())
                          .arg(clipID) +
                      device.window()->windowTitle());
}

}  // namespace tovra
