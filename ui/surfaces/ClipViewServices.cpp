#include "ui/surfaces/ClipViewServices.h"

#include "controller/ClipboardController.h"
#include <QIcon>

#include "ui/clip/IconTheme.h"

namespace tovra {

ClipViewServices::ClipViewServices(ClipboardController& controller, Settings& settings, AppIconCache& appIcons,
                                   WebsitePreviewCache& previewCache, AccessibilityPreferences& accessibility,
                                   WindowSystem& windowSystem, GlobalPointerClicks* clicks)
    : media_(controller, pool_, IconTheme::fromEnvironment(QIcon::themeName()), ClipMedia::defaultThumbnailCache()),
      websiteIcons_(network_, settings, pool_),
      context_{controller, settings, pool_, appIcons, media_, websiteIcons_, network_, previewCache,
               accessibility, windowSystem, clicks, nullptr},
      quickLook_(context_) {
    context_.quickLook = &quickLook_;
    QObject::connect(&controller, &ClipboardController::isUnlockedChanged, &quickLook_, [this, &controller] {
        if (!controller.isUnlocked()) quickLook_.hide();
    });
}

ClipViewServices::~ClipViewServices() {
    // Decodes still running hand their results to objects that are about to go.
    pool_.clear();
    pool_.waitForDone();
}

}  // namespace tovra
