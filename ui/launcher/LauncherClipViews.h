#pragma once
#include <QString>
#include <QThreadPool>

#include "controller/WebsitePreviewCache.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/ClipMedia.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/DesktopAppIconSource.h"
#include "ui/clip/NetworkAccess.h"
#include "ui/clip/WebsiteIcons.h"

namespace tovra {

class AccessibilityPreferences;
class ClipboardController;
class GlobalPointerClicks;
class Settings;
class WindowSystem;

// The clip views' services for a launcher that runs outside the program (offscreen pictures,
// benchmarks, tests): icons from the hicolor theme only, file thumbnails from `thumbnailCache`,
// decoding on a pool of its own. The references must outlive it. Main thread only.
class LauncherClipViews {
public:
    LauncherClipViews(ClipboardController& controller, Settings& settings, AccessibilityPreferences& preferences,
                      WindowSystem& windowSystem, GlobalPointerClicks* clicks, const QString& thumbnailCache)
        : iconSource_(IconTheme(QStringLiteral("hicolor"), {})),
          appIcons_(iconSource_, pool_),
          media_(controller, pool_, IconTheme(QStringLiteral("hicolor"), {}), thumbnailCache),
          websiteIcons_(network_, settings, pool_),
          context_{controller, settings, pool_,        appIcons_,   media_, websiteIcons_,
                   network_,   previews_, preferences, windowSystem, clicks, nullptr} {}
    ~LauncherClipViews() { pool_.waitForDone(); }

    ClipViewContext& context() { return context_; }

private:
    QThreadPool pool_;
    NetworkAccess network_;
    WebsitePreviewCache previews_;
    DesktopAppIconSource iconSource_;
    AppIconCache appIcons_;
    ClipMedia media_;
    WebsiteIcons websiteIcons_;
    ClipViewContext context_;
};

}  // namespace tovra
