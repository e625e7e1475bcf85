#include "app/ClipViewServices.h"

#include <QIcon>

#include "controller/ForwardingQuickLookCenter.h"

namespace tovra {

ClipViewServices::ClipViewServices(ClipboardController& controller, Settings& settings, AppIconCache& appIcons,
                                   WebsitePreviewCache& previewCache, const ChromeServices& chrome,
                                   ForwardingQuickLookCenter* controllerQuickLook)
    : media_(controller, pool_, IconTheme::fromEnvironment(QIcon::themeName()), ClipMedia::defaultThumbnailCache()),
      websiteIcons_(network_, settings, pool_),
      context_{controller, settings,     pool_,          appIcons,       media_,        websiteIcons_,
               network_,   previewCache, chrome.preferences, chrome.windowSystem, chrome.clicks, nullptr},
      quickLook_(context_),
      controllerQuickLook_(controllerQuickLook) {
    context_.quickLook = &quickLook_;
    if (controllerQuickLook_) controllerQuickLook_->setTarget(&quickLook_);
}

ClipViewServices::~ClipViewServices() {
    if (controllerQuickLook_) controllerQuickLook_->setTarget(nullptr);
    quickLook_.hide();
    // Decodes still running hold the media and icons: let them end first.
    pool_.waitForDone();
}

}  // namespace tovra
