#pragma once
#include <QThreadPool>

#include "ui/clip/ClipMedia.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/NetworkAccess.h"
#include "ui/clip/PanelQuickLookCenter.h"
#include "ui/clip/WebsiteIcons.h"
#include "ui/surfaces/PlaceholderSurfaces.h"

namespace tovra {

class AppIconCache;
class ClipboardController;
class Settings;
class WebsitePreviewCache;

// What the clip views of every surface load through (thumbnails, cards, the inspector, file
// pictures, website icons) and the Quick Look panel the cards open, built once after the
// controller by the composition root (and by the screenshots program, tests and benchmarks).
// Its pool decodes pictures off the main thread; Quick Look closes when the vault locks.
// Main thread only; must outlive the surfaces and be dropped before the controller (the
// pool's work reads clips through it).
class ClipViewServices {
public:
    ClipViewServices(ClipboardController& controller, Settings& settings, AppIconCache& appIcons,
                     WebsitePreviewCache& previewCache, const ChromeServices& chrome);
    ~ClipViewServices();
    ClipViewServices(const ClipViewServices&) = delete;
    ClipViewServices& operator=(const ClipViewServices&) = delete;

    ClipViewContext& context() { return context_; }
    QThreadPool& pool() { return pool_; }

private:
    QThreadPool pool_;
    NetworkAccess network_;
    ClipMedia media_;
    WebsiteIcons websiteIcons_;
    ClipViewContext context_;
    PanelQuickLookCenter quickLook_;
};

}  // namespace tovra
