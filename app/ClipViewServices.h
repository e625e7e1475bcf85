#pragma once
#include <QThreadPool>

#include "ui/clip/ClipMedia.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/NetworkAccess.h"
#include "ui/clip/WebsiteIcons.h"
#include "ui/surfaces/PlaceholderSurfaces.h"

namespace tovra {

class AppIconCache;
class ClipboardController;
class Settings;
class WebsitePreviewCache;

// What the clip views of every surface load through (thumbnails, file pictures, website
// icons), built once after the controller by the composition root (and by the screenshots
// program). Its pool decodes pictures off the main thread. Main thread only; must outlive
// the surfaces and be dropped before the controller (the pool's work reads clips through it).
class ClipViewServices {
public:
    ClipViewServices(ClipboardController& controller, Settings& settings, AppIconCache& appIcons,
                     WebsitePreviewCache& previewCache, const ChromeServices& chrome);
    ~ClipViewServices();

    ClipViewContext& context() { return context_; }
    QThreadPool& pool() { return pool_; }

private:
    QThreadPool pool_;
    NetworkAccess network_;
    ClipMedia media_;
    WebsiteIcons websiteIcons_;
    ClipViewContext context_;
};

}  // namespace tovra
