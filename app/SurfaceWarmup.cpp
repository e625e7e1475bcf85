#include "app/SurfaceWarmup.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QStyle>
#include <QThreadPool>

#include "controller/Async.h"
#include "ui/chrome/ClipFormat.h"

namespace tovra {
namespace {

// Off the main thread: every picture-format plug-in loaded (a reader asked about bytes no
// format knows tries each), and the locale's date formats that every thread copies.
void warmOffMainThread() {
    QByteArray unknown("tovra");
    QBuffer bytes(&unknown);
    bytes.open(QIODevice::ReadOnly);
    QImageReader(&bytes).canRead();
    ClipFormat::prepareDateFormats();
}

}  // namespace

SurfaceWarmup::SurfaceWarmup(QThreadPool& pool, QObject* parent) : QObject(parent), pool_(pool) {
    slice_.setSingleShot(true);
    connect(&slice_, &QTimer::timeout, this, &SurfaceWarmup::runNextStep);
}

void SurfaceWarmup::start(int delayMs) {
    if (next_ != 0 || slice_.isActive()) return;
    slice_.start(delayMs);
}

void SurfaceWarmup::runNextStep() {
    constexpr int sliceGapMs = 100;  // a moment apart, so input and paints run between them
    switch (next_++) {
        case 0:
            // The main-thread slices wait for this: their plug-ins and date data are then loaded.
            runOnPool(pool_, this, warmOffMainThread, [this] { slice_.start(sliceGapMs); });
            return;
        case 1:
            QApplication::style()->standardIcon(QStyle::SP_LineEditClearButton);
            break;
        case 2:
            QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
            break;
        default:
            return;
    }
    if (next_ < stepCount) slice_.start(sliceGapMs);
}

}  // namespace tovra
