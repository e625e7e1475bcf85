#pragma once
#include <QFuture>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "core/SmartCategory.h"
#include "ui/popover/TovraMenuView.h"

class QThreadPool;

namespace tovra {

// Pictures of the popover for `make screenshots` and for checking its look by eye. The
// controller's part of a state (locked, a failed unlock, the clips) is set up by the caller;
// these stage the popover's own part and render it.
namespace PopoverScreenshots {

struct Stage {
    QString searchText;
    std::optional<SmartCategory> category;
    // The row of this index (among the rows in view) shows its hover actions.
    std::optional<int> hoveredRow;
    // The locked popover's Unlock button is pressed first: the picture shows the popover
    // once the vault is open and its list has landed.
    bool unlockFirst = false;
};

// One picture: "popover-<state>.png" of the popover staged so.
struct Picture {
    QString state;
    Stage stage;
};

// Types the search, chooses the pill and hovers the row the stage names. The list follows
// once the controller has answered (TovraMenuView::isReloading).
void stage(TovraMenuView& view, const Stage& stage);

// The popover as it would appear on the desktop: the window holding it, with its rounded
// backdrop, transparent outside (or outside the window's shape).
QImage render(TovraMenuView& view);
// "<folder>/popover-<state>.png"; false when it cannot be written.
bool save(TovraMenuView& view, const QString& folder, const QString& state);
QString fileName(const QString& state);

// Builds one popover over `services` (motion settled, so pictures show states at rest) in a
// window that follows its size, as the tray's panel does, and renders each picture in turn
// into `folder`, each once the controller's answer and the
// thumbnails' loads (on `thumbnailPool`, when given) have landed. The future, finished on the
// main thread, gives the paths written; a picture that could not be written is missing.
QFuture<QStringList> renderPictures(MenuViewServices services, const QString& folder, std::vector<Picture> pictures,
                                    QThreadPool* thumbnailPool = nullptr);

}  // namespace PopoverScreenshots
}  // namespace tovra
