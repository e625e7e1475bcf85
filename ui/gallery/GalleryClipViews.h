#pragma once
#include <QThreadPool>

#include <memory>

#include "ui/clip/ClipMedia.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/NetworkAccess.h"
#include "ui/clip/WebsiteIcons.h"

namespace tovra {

class AppIconCache;
class ClipboardController;
class Settings;
class WebsitePreviewCache;
class AccessibilityPreferences;
class WindowSystem;
class GlobalPointerClicks;

// The services the gallery's cards are drawn with, over the program's shared caches: a pool
// for decoding, the network access of the link previews and website icons, the clips'
// pictures. Outlives every gallery view; main thread only.
class GalleryClipViews {
public:
    struct Shared {
        ClipboardController& controller;
        Settings& settings;
        AppIconCache& appIcons;
        WebsitePreviewCache& previewCache;
        AccessibilityPreferences& accessibility;
        WindowSystem& windowSystem;
        GlobalPointerClicks* clicks = nullptr;
    };

    explicit GalleryClipViews(Shared shared);
    ~GalleryClipViews();
    GalleryClipViews(const GalleryClipViews&) = delete;
    GalleryClipViews& operator=(const GalleryClipViews&) = delete;

    ClipViewContext& context() { return context_; }

private:
    QThreadPool pool_;
    NetworkAccess network_;
    ClipMedia media_;
    WebsiteIcons websiteIcons_;
    ClipViewContext context_;
};

}  // namespace tovra
