/*
 * Wires the loading services together in member order: the pool and network first, then the media
 * and icons built on them, then the context that collects them, and Quick Look last.
 */
#include "ui/surfaces/ClipViewServices.h"

#include <QIcon>

#include "controller/ClipboardController.h"
#include "ui/clip/IconTheme.h"

namespace tovra {

ClipViewServices::ClipViewServices(ClipboardController& controller, Settings& settings, AppIconCache& appIcons,
                                   WebsitePreviewCache& previewCache, const ChromeServices& chrome)
    : media_(controller, pool_, IconTheme::fromEnvironment(QIcon::themeName()), ClipMedia::defaultThumbnailCache()),
      websiteIcons_(network_, settings, pool_),
      context_{controller, settings,     pool_,          appIcons,       media_,        websiteIcons_,
               network_,   previewCache, chrome.preferences, chrome.windowSystem, chrome.clicks, nullptr},
      quickLook_(context_) {
    // Quick Look is built from the context, so the context starts with a null pointer to it,
    // filled in here.
    context_.quickLook = &quickLook_;
    QObject::connect(&controller, &ClipboardController::isUnlockedChanged, &quickLook_, [this, &controller] {
        if (!controller.isUnlocked()) quickLook_.hide();
    });
}

// Decodes still running hold the media and icons: let them end first.
ClipViewServices::~ClipViewServices() {
    // Drops the queued jobs first, so the wait covers only those already running.
    pool_.clear();
    pool_.waitForDone();
}

}  // namespace tovra
