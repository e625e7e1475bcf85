#include "app/ClipViewServices.h"

#include <QIcon>

namespace tovra {

ClipViewServices::ClipViewServices(ClipboardController& controller, Settings& settings, AppIconCache& appIcons,
                                   WebsitePreviewCache& previewCache, const ChromeServices& chrome)
    : media_(controller, pool_, IconTheme::fromEnvironment(QIcon::themeName()), ClipMedia::defaultThumbnailCache()),
      websiteIcons_(network_, settings, pool_),
      context_{controller, settings,     pool_,          appIcons,       media_,        websiteIcons_,
               network_,   previewCache, chrome.preferences, chrome.windowSystem, chrome.clicks, nullptr} {}

// Decodes still running hold the media and icons: let them end first.
ClipViewServices::~ClipViewServices() { pool_.waitForDone(); }

}  // namespace tovra
