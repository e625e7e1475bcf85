/*
 * Turns a clip into plain values for its row: the source line, the hover buttons, the markers and
 * the menu. Nothing is kept between calls, so the view asks again when the clip or the time has
 * changed, and it carries out the chosen actions itself.
 */
#include "ui/popover/ClipRowPresenter.h"

#include "ui/chrome/ClipFormat.h"
#include "ui/chrome/Theme.h"

namespace tovra::ClipRowPresenter {

SourceLine sourceLine(const Clip& clip, Timestamp now) {
    SourceLine line;
    if (clip.sourceAppName) line.appName = QString::fromStdString(*clip.sourceAppName);
    line.age = ClipFormat::relativeTime(clip.capturedAt, now);
    return line;
}

// ClipRowView matches these entries to its buttons by index and bounces the second one when the
// pin changes, so adding or moving an entry needs the same change there.
std::vector<HoverAction> hoverActions(const Clip& clip) {
    return {
        {RowAction::copy, QStringLiteral("doc.on.clipboard"), QStringLiteral("Copy"), std::nullopt},
        {RowAction::togglePin, clip.pinned ? QStringLiteral("star.fill") : QStringLiteral("star"),
         QStringLiteral("Favorite"), clip.pinned ? std::optional<QColor>(Theme::pinned()) : std::nullopt},
        {RowAction::remove, QStringLiteral("trash"), QStringLiteral("Delete"), Theme::danger()},
    };
}

// A pinned secret gives two markers. The star's empty tooltip tells ClipRowView::event() that it
// has nothing to explain.
std::vector<Marker> markers(const Clip& clip) {
    std::vector<Marker> out;
    if (clip.containedSecret) {
        out.push_back({QStringLiteral("lock.fill"), Theme::secret(),
                       QStringLiteral("Contains a detected secret \u2014 preview redacted")});
    }
    if (clip.pinned) out.push_back({QStringLiteral("star.fill"), Theme::pinned(), QString()});
    return out;
}

bool offersTransforms(ClipKind kind) {
    // With no default case, compilers can warn when a new kind is missing here; the return after
    // the switch covers values outside the enumerators.
    switch (kind) {
        case ClipKind::text:
        case ClipKind::richText:
        case ClipKind::link:
        case ClipKind::code: return true;
        case ClipKind::email:
        case ClipKind::video:
        case ClipKind::image:
        case ClipKind::file:
        case ClipKind::color:
        case ClipKind::svg:
        case ClipKind::screenshot: return false;
    }
    return false;
}

std::vector<MenuItem> contextMenu(const Clip& clip) {
    using Type = MenuItem::Type;
    const auto item = [](Type type, QString title, QString symbol, std::optional<RowAction> action,
                         bool destructive = false) {
        MenuItem out;
        out.type = type;
        out.title = std::move(title);
        out.symbol = std::move(symbol);
        out.action = action;
        out.destructive = destructive;
        return out;
    };
    std::vector<MenuItem> items;
    items.push_back(item(Type::action, QStringLiteral("Paste"), QStringLiteral("doc.on.clipboard"), RowAction::paste));
    items.push_back(item(Type::action, QStringLiteral("Copy"), QStringLiteral("square.on.square"), RowAction::copy));
    items.push_back(item(Type::action, clip.pinned ? QStringLiteral("Unfavorite") : QStringLiteral("Favorite"),
                         clip.pinned ? QStringLiteral("star.slash") : QStringLiteral("star"), RowAction::togglePin));
    if (offersTransforms(clip.kind)) {
        // The view runs the entries of this submenu through onTransform, each with its own
        // transform, and not through this action.
        MenuItem submenu = item(Type::submenu, transformMenuTitle, QString(), RowAction::transform);
        submenu.transforms.assign(Transforms::allCases.begin(), Transforms::allCases.end());
        items.push_back(std::move(submenu));
    }
    // A divider has no action, so the view must recognise it before reading that field.
    items.push_back(item(Type::divider, QString(), QString(), std::nullopt));
    items.push_back(item(Type::action, QStringLiteral("Delete"), QStringLiteral("trash"), RowAction::remove, true));
    return items;
}

}  // namespace tovra::ClipRowPresenter
