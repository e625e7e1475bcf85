#pragma once
#include <QThreadPool>

#include "ui/clip/ClipMedia.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/NetworkAccess.h"
#include "ui/clip/PanelQuickLookCenter.h"
#include "ui/clip/WebsiteIcons.h"

namespace tovra {

// What the clip views (cards, inspector, thumbnails, Quick Look) work with, built once after
// the controller and outliving every view: a pool for decoding, the network with its host
// policy, pictures, website icons and the Quick Look panel, which closes when the vault
// locks. Main thread only.
class ClipViewServices {
public:
    ClipViewServices(ClipboardController& controller, Settings& settings, AppIconCache& appIcons,
                     WebsitePreviewCache& previewCache, AccessibilityPreferences& accessibility,
                     WindowSystem& windowSystem, GlobalPointerClicks* clicks);
    ~ClipViewServices();
    ClipViewServices(const ClipViewServices&) = delete;
    ClipViewServices& operator=(const ClipViewServices&) = delete;

    ClipViewContext& context() { return context_; }

private:
    QThreadPool pool_;
    NetworkAccess network_;
    ClipMedia media_;
    WebsiteIcons websiteIcons_;
    ClipViewContext context_;
    PanelQuickLookCenter quickLook_;
};

}  // namespace tovra
