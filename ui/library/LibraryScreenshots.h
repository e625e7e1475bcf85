#pragma once
#include <QFuture>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

#include "ui/library/LibraryWindow.h"

namespace tovra {

// The states `make screenshots` renders the library in over the demo vault: "list" (first
// clip selected, its inspector), "list-multiple" (three clips selected), "list-no-selection",
// "grid", and the empty states "empty-search", "empty-collection", "empty-app", "empty-kind".
// With a locked controller any state shows the locked window. renderLibrary also knows
// "long-word" (the clip with the longest word selected) and "delete-sheet" (three clips
// selected and their bulk delete asked for: the sheet is the picture).
QStringList libraryScreenshotStates();

// Builds a 1040 × 680 library window offscreen, loads it, brings it into `state` and renders
// it. The picture arrives from the event loop; a null image for an unknown state. `holds` is
// kept until the window is gone (the owner of what `services` refers to).
QFuture<QImage> renderLibrary(LibraryServices services, const QString& state, std::shared_ptr<void> holds = {});

}  // namespace tovra
