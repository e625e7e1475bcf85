#include "ui/popover/PopoverScreenshots.h"

#include <QDir>

#include "ui/chrome/WidgetRender.h"
#include "ui/popover/ClipListView.h"
#include "ui/popover/TovraMenuView.h"

namespace tovra::PopoverScreenshots {

void stage(TovraMenuView& view, const Stage& stage) {
    view.setSearchText(stage.searchText);
    view.selectCategory(stage.category);
    const auto rows = view.list()->visibleRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i]->setHovering(stage.hoveredRow && static_cast<std::size_t>(*stage.hoveredRow) == i);
    }
}

QImage render(TovraMenuView& view) { return renderWidget(view); }

bool save(TovraMenuView& view, const QString& folder, const QString& state) {
    return saveWidgetRender(view, QDir(folder).filePath(QStringLiteral("popover-%1.png").arg(state)));
}

}  // namespace tovra::PopoverScreenshots
