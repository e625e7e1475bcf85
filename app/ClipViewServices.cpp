#include "app/ClipViewServices.h"

#include <QIcon>

#include "controller/ForwardingQuickLookCenter.h"
#include "core/AllocatorTuning.h"
#include "ui/clip/CardTrace.h"
#include "ui/clip/IconTheme.h"

namespace tovra {

ClipViewServices::ClipViewServices(Dependencies dependencies, QString thumbnailCache)
    : network_(dependencies.network ? *dependencies.network : ownNetwork_),
      media_(dependencies.controller, pool_, IconTheme::fromEnvironment(QIcon::themeName()), std::move(thumbnailCache)),
      websiteIcons_(network_, dependencies.settings, pool_),
      context_{dependencies.controller, dependencies.settings,     pool_,         dependencies.appIcons,    media_,
               websiteIcons_,    network_,           dependencies.previewCache, dependencies.accessibility, dependencies.windowSystem,
               dependencies.globalClicks, nullptr},
      controllerQuickLook_(dependencies.controllerQuickLook) {
    // Its threads prepare clips' texts and pictures: what they keep for reuse goes when they end.
    pool_.setExpiryTimeout(workerThreadLifetimeMs);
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
