#pragma once
#include <QImage>
#include <QString>

#include <optional>

#include "core/SmartCategory.h"

namespace tovra {

class TovraMenuView;

// Pictures of the popover for `make screenshots` and for checking its look by eye. The
// controller's part of a state (locked, a failed unlock, the clips) is set up by the caller;
// these stage the popover's own part and render it.
namespace PopoverScreenshots {

struct Stage {
    QString searchText;
    std::optional<SmartCategory> category;
    // The row of this index (among the rows in view) shows its hover actions.
    std::optional<int> hoveredRow;
};

// Types the search, chooses the pill and hovers the row the stage names. The list follows
// once the controller has answered (TovraMenuView::isReloading).
void stage(TovraMenuView& view, const Stage& stage);

// The popover as it would appear on the desktop: its rounded backdrop, transparent outside.
QImage render(TovraMenuView& view);
// "<folder>/popover-<state>.png"; false when it cannot be written.
bool save(TovraMenuView& view, const QString& folder, const QString& state);

}  // namespace PopoverScreenshots
}  // namespace tovra
