#include "ui/popover/PopoverScreenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>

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

QImage render(TovraMenuView& view) {
    // Layout requests and replaced widgets wait for the event loop; a picture taken right
    // after a state change must not show the state before it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return renderWidget(view);
}

bool save(TovraMenuView& view, const QString& folder, const QString& state) {
    const QString path = QDir(folder).filePath(QStringLiteral("popover-%1.png").arg(state));
    if (!QDir().mkpath(folder)) return false;
    return render(view).save(path, "PNG");
}

}  // namespace tovra::PopoverScreenshots
