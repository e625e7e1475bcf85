#pragma once
#include <QFuture>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "tests/support/screenshots/ScreenshotStage.h"

namespace tovra {

// One picture of a surface: written as "<surface>-<state>.png", rendered on a stage in the
// given vault state.
struct SurfaceShot {
    QString surface;
    QString state;
    StageState stage;
    std::function<QImage(ScreenshotStage&)> render;
    // For surfaces that load before they can be pictured: used instead of `render` when set;
    // the picture arrives from the event loop.
    std::function<QFuture<QImage>(ScreenshotStage&)> renderLater = {};
    // Instead of `render`: a surface that renders several pictures itself once its loads
    // landed, writing them into the folder; the future gives the paths written (missing ones
    // count as failures). `surface` and `state` then only name the batch.
    std::function<QFuture<QStringList>(ScreenshotStage&, const QString& folder)> renderFiles = {};
    // The file names such a batch writes.
    QStringList batchFiles = {};

    // The file names this shot writes.
    QStringList fileNames() const {
        return renderFiles ? batchFiles : QStringList{surface + QLatin1Char('-') + state + QStringLiteral(".png")};
    }
};

// Every picture `make screenshots` writes. A surface adds itself with one registration
// (ScreenshotSurfaces.cpp), listing its main states.
std::vector<SurfaceShot> registeredShots();

}  // namespace tovra
