#pragma once
#include <QFuture>
#include <QString>
#include <QStringList>

#include "ui/library/LibraryWindow.h"

namespace tovra {

// Renders the library window offscreen into `folder` for `make screenshots`, from the vault
// the controller has open: "library-list" (first clip selected, its inspector),
// "library-list-multiple" (three clips selected), "library-list-no-selection",
// "library-grid", the empty states "library-empty-search", "library-empty-collection",
// "library-empty-app", "library-empty-kind", and, when `includeLocked` is true,
// "library-locked" (this locks the controller). The result arrives from the event loop:
// the paths written, in that order.
QFuture<QStringList> renderLibraryScreenshots(LibraryServices services, const QString& folder, bool includeLocked);

}  // namespace tovra
