#include "app/ClipViewServices.h"

#include <QIcon>

#include "controller/ForwardingQuickLookCenter.h"
#include "ui/clip/CardTrace.h"
#include "ui/clip/IconTheme.h"

namespace tovra {

ClipViewServices::ClipViewServices(Parts parts, QString thumbnailCache)
    : media_(parts.controller, pool_, IconTheme::fromEnvironment(QIcon::themeName()), std::move(thumbnailCache)),
      websiteIcons_(network_, parts.settings, pool_),
      context_{parts.controller, parts.settings,     pool_,         parts.appIcons,    media_,
               websiteIcons_,    network_,           parts.previewCache, parts.accessibility, parts.windowSystem,
               parts.globalClicks, nullptr},
      controllerQuickLook_(parts.controllerQuickLook) {
    quickLook_ = std::make_unique<PanelQuickLookCenter>(context_);
    context_.quickLook = quickLook_.get();
    // The end-to-end tests find the cards under the pointer this way.
    context_.traceCards = CardTrace::requested();
    if (controllerQuickLook_) controllerQuickLook_->setTarget(quickLook_.get());
}

ClipViewServices::~ClipViewServices() {
    if (controllerQuickLook_) controllerQuickLook_->setTarget(nullptr);
    quickLook_->hide();
    // Decoding jobs still running report to the media object: let them finish first.
    pool_.waitForDone();
}

}  // namespace tovra
