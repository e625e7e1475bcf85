#pragma once
#include <QThreadPool>

#include <memory>

#include "ui/clip/ClipMedia.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/NetworkAccess.h"
#include "ui/clip/PanelQuickLookCenter.h"
#include "ui/clip/WebsiteIcons.h"

namespace tovra {

class AccessibilityPreferences;
class AppIconCache;
class ClipboardController;
class ForwardingQuickLookCenter;
class GlobalPointerClicks;
class Settings;
class WebsitePreviewCache;
class WindowSystem;

// What the clip views of the surfaces (thumbnails, cards, Quick Look from a card) run on:
// a pool for decoding, pictures, the network with its host policy, website icons, and the
// context that hands them out. Built once the controller exists; outlives the surfaces.
// Main thread only.
class ClipViewServices {
public:
    struct Dependencies {
        ClipboardController& controller;
        Settings& settings;
        AppIconCache& appIcons;
        WebsitePreviewCache& previewCache;
        AccessibilityPreferences& accessibility;
        WindowSystem& windowSystem;
        GlobalPointerClicks* globalClicks;
        // The controller's Quick Look stand-in: pointed at the panel while these services live.
        ForwardingQuickLookCenter* controllerQuickLook = nullptr;
        // The network the clip views use; null: their own, under the host policy. A benchmark
        // puts its loopback server's here.
        NetworkAccess* network = nullptr;
    };
    // `thumbnailCache`: the desktop's thumbnail folder (read only).
    ClipViewServices(Dependencies dependencies, QString thumbnailCache = ClipMedia::defaultThumbnailCache());
    ~ClipViewServices();

    ClipViewContext& context() { return context_; }
    QThreadPool& pool() { return pool_; }
    // The one Quick Look panel, which every surface opens.
    PanelQuickLookCenter& quickLook() { return *quickLook_; }

private:
    QThreadPool pool_;
    NetworkAccess ownNetwork_;
    NetworkAccess& network_;
    ClipMedia media_;
    WebsiteIcons websiteIcons_;
    ClipViewContext context_;
    std::unique_ptr<PanelQuickLookCenter> quickLook_;
    ForwardingQuickLookCenter* controllerQuickLook_;
};

}  // namespace tovra
