/*
 * Turns the hover setting into a picker row and preview choices, and the maker address into
 * browser links or an update text.
 */
#include "ui/settings/GeneralPresenter.h"

namespace tovra::GeneralPresenter {

int hoverIndex(HoverLocation location) {
    for (std::size_t i = 0; i < hoverChoices.size(); ++i) {
        if (hoverChoices[i].location == location) return int(i);
    }
    // A location missing from the table shows as the first row, "Off".
    return 0;
}

bool showsPreview(HoverLocation location) { return location != HoverLocation::off; }

bool previewNearDock(HoverLocation location) { return location == HoverLocation::dock || location == HoverLocation::both; }

std::optional<QUrl> makerPage(const QString& makerSite, const char* path) {
    if (makerSite.isEmpty()) return std::nullopt;
    const QUrl url(makerSite + QString::fromLatin1(path), QUrl::StrictMode);
    // Strict parsing leaves a malformed address invalid instead of repairing it, and any scheme
    // but https is dropped.
    if (!url.isValid() || url.scheme() != QLatin1String("https")) return std::nullopt;
    return url;
}

QString updatesDescription(const QString& makerSite) {
    return makerSite.isEmpty() ? QString::fromUtf8(updatesBySystem)
                               : QStringLiteral("Opens the release page in your browser. Free for life.");
}

}  // namespace tovra::GeneralPresenter
