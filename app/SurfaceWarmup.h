#pragma once
#include <QObject>
#include <QTimer>

class QThreadPool;

namespace tovra {

// Loads, once and soon after start, what every surface's first opening would otherwise load
// on the main thread while the user waits: the picture-format plug-ins and the locale's date
// formats on a pool, then Qt's stock icons (the search field's clear button, a tool bar's
// extension button: icon-theme lookups, main thread only), each in an idle slice of its own a
// moment apart. Main thread only.
class SurfaceWarmup final : public QObject {
public:
    SurfaceWarmup(QThreadPool& pool, QObject* parent = nullptr);

    // Starts the warm-up `delayMs` from now (after the start's own work).
    void start(int delayMs);

private:
    static constexpr int stepCount = 3;
    void runNextStep();

    QThreadPool& pool_;
    QTimer slice_;
    int next_ = 0;
};

}  // namespace tovra
