#include "app/ClipViewServices.h"

#include <QIcon>

#include "ui/clip/IconTheme.h"

namespace tovra {

ClipViewServices::ClipViewServices(Parts parts, QString thumbnailCache)
    : media_(parts.controller, pool_, IconTheme::fromEnvironment(QIcon::themeName()), std::move(thumbnailCache)),
      websiteIcons_(network_, parts.settings, pool_),
      context_{parts.controller, parts.settings,     pool_,         parts.appIcons,    media_,
               websiteIcons_,    network_,           parts.previewCache, parts.accessibility, parts.windowSystem,
               parts.globalClicks, nullptr} {
    quickLook_ = std::make_unique<PanelQuickLookCenter>(context_);
    context_.quickLook = quickLook_.get();
}

ClipViewServices::~ClipViewServices() {
    // Decoding jobs still running report to the media object: let them finish first.
    pool_.waitForDone();
}

}  // namespace tovra
