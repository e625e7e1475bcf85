/*
 * Turns the popover's state into plain values for its widgets to draw, keeping nothing between
 * calls. The category selection narrows the clips and picks the lit pill, while the search text
 * takes precedence in the wording of an empty list. Being unlocked decides which footer items
 * exist at all, whereas the header is filled in completely either way and carries a flag saying
 * whether to show it.
 */
#include "ui/popover/MenuPresenter.h"

#include <algorithm>

#include "ui/chrome/ViewText.h"

namespace tovra::MenuPresenter {

namespace {

// Both texts are filled in one pass, so a percent marker inside the help is not expanded. With the
// title "Gallery" and the help "Open the gallery (Alt+Super+V)", the tooltip joins the two with a
// dash.
FooterItem link(FooterAction action, const char* symbol, const char* title, const QString& help) {
    FooterItem item;
    item.type = FooterItem::Type::link;
    item.action = action;
    item.symbol = QString::fromLatin1(symbol);
    item.tooltip = QStringLiteral("%1 \u2014 %2").arg(QString::fromLatin1(title), help);
    item.dismissesFirst = true;
    return item;
}

// Unlike a link, an icon leaves dismissesFirst false and shows its help without a title.
FooterItem icon(FooterAction action, const char* symbol, const QString& help) {
    FooterItem item;
    item.type = FooterItem::Type::icon;
    item.action = action;
    item.symbol = QString::fromLatin1(symbol);
    item.tooltip = help;
    return item;
}

}  // namespace

QString searchKey(const QString& searchText, std::optional<SmartCategory> category) {
    return searchText + QLatin1Char('|') + (category ? viewText(rawValue(*category)) : QStringLiteral("all"));
}

// Works on its own copy of the list, so the caller's clips stay intact unless they were moved in.
std::vector<Clip> filtered(std::vector<Clip> clips, std::optional<SmartCategory> category) {
    if (!category) return clips;
    std::erase_if(clips, [&](const Clip& clip) { return !contains(*category, clip); });
    return clips;
}

QString emptyMessage(const QString& searchText, std::optional<SmartCategory> category) {
    // A search of spaces alone is not empty, so it also gets the no-matches text.
    if (!searchText.isEmpty()) return QStringLiteral("No matches for \u201C%1\u201D").arg(searchText);
    if (category) return QStringLiteral("No %1 yet").arg(viewText(title(*category)).toLower());
    return QStringLiteral("Nothing captured yet \u2014 copy something");
}

QString emptySymbol(const QString& searchText) {
    return searchText.isEmpty() ? QStringLiteral("tray") : QStringLiteral("magnifyingglass");
}

QString clipCount(std::size_t count) {
    return QStringLiteral("%1 clip%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

std::vector<Pill> pills(const std::vector<Clip>& recentClips, std::optional<SmartCategory> selected) {
    std::vector<Pill> out;
    const std::vector<SmartCategory> active = activeCategories(recentClips);
    if (active.empty()) return out;
    // "All" lights up only without a selection. If the selected category has no recent clip,
    // neither "All" nor any other pill is on.
    out.push_back({std::nullopt, QStringLiteral("all"), QStringLiteral("All"), !selected.has_value()});
    for (SmartCategory category : active) {
        out.push_back({category, viewText(id(category)), viewText(title(category)), selected == category});
    }
    return out;
}

Header header(bool unlocked, bool capturing) {
    Header out;
    out.showsStatus = unlocked;
    out.dotActive = capturing;
    out.statusText = capturing ? QStringLiteral("Capturing") : QStringLiteral("Paused");
    // The symbol and tooltip name what a click will do, the status text what is happening now:
    // while capturing, the text says so and the button offers to pause.
    out.pauseSymbol = capturing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
    out.pauseTooltip = capturing ? QStringLiteral("Pause capture") : QStringLiteral("Resume capture");
    return out;
}

std::vector<FooterItem> footer(bool unlocked, std::size_t displayedCount, const FooterKeys& keys) {
    // The gallery and the shelf answer global shortcuts; the help names the keys bound now.
    const auto withKeys = [](const QString& help, const QString& bound) {
        return bound.isEmpty() ? help : QStringLiteral("%1 (%2)").arg(help, bound);
    };
    std::vector<FooterItem> items;
    if (unlocked) {
        items.push_back(link(FooterAction::gallery, "rectangle.grid.2x2", "Gallery",
                             withKeys(QStringLiteral("Open the gallery"), keys.gallery)));
        items.push_back(link(FooterAction::library, "square.stack", "Library",
                             QStringLiteral("Open the full library")));
        items.push_back(link(FooterAction::pin, "pin", "Pin", withKeys(QStringLiteral("Toggle the pinned shelf"), keys.shelf)));
    }
    // A default FooterItem has the spacer type and no action. Unlocked, it is the fourth of eight
    // items; locked, the first of three.
    items.push_back({});  // the spacer
    if (unlocked) {
        FooterItem count;
        count.type = FooterItem::Type::count;
        count.text = clipCount(displayedCount);
        // The number travels beside its text so the label can animate from the old count to the
        // new one without parsing words.
        count.count = displayedCount;
        items.push_back(count);
        items.push_back(icon(FooterAction::lock, "lock.fill", QStringLiteral("Lock vault now")));
    }
    items.push_back(icon(FooterAction::settings, "gearshape", QStringLiteral("Settings")));
    items.push_back(icon(FooterAction::quit, "power", QStringLiteral("Quit Tovra")));
    return items;
}

}  // namespace tovra::MenuPresenter
