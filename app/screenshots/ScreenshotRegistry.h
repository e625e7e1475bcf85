#pragma once
#include <QFuture>
#include <QImage>
#include <QString>

#include <functional>
#include <vector>

#include "app/screenshots/ScreenshotStage.h"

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
};

// Every picture `make screenshots` writes. A surface adds itself with one registration
// (ScreenshotSurfaces.cpp), listing its main states.
std::vector<SurfaceShot> registeredShots();

}  // namespace tovra
