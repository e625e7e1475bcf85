/*
 * Puts the gallery controller behind the GalleryOwner interface, so callers get it from the
 * factory without knowing its class. Showing, hiding and the panel are forwarded to the
 * controller, while its will-show callback and its paste check come back through this object.
 */
#include "app/GalleryOwner.h"

#include "app/input/GlobalShortcutTable.h"
#include "controller/Settings.h"
#include "paste/Permissions.h"
#include "ui/gallery/NotchShelfController.h"
#include "ui/gallery/GalleryView.h"

namespace tovra {
namespace {

class GalleryShellOwner final : public GalleryOwner {
public:
    GalleryShellOwner(ClipboardController& controller, Settings& settings, ToastCenter& toasts,
                      ClipViewContext& clipViews, GalleryPlatform platform)
        : settings_(settings),
          permissions_(platform.keyboard, platform.screenshots),
          gallery_(GalleryServices{
              .controller = controller,
              .toasts = toasts,
              .clipViews = clipViews,
              .widgetsPage = widgetsBentoPage(clipViews),
              .pasteCheck = [this] { return permissions_.isGranted(Permission::accessibility); },
          }) {
        // Reads the owner's own onWillShow at each opening, so it may be set or replaced after
        // construction; an empty one is skipped.
        gallery_.onWillShow = [this] {
            if (onWillShow) onWillShow();
        };
    }

    void show(QScreen* screen, bool nearDock) override {
        gallery_.show(screen, nearDock);
    }
    void hide() override { gallery_.hide(); }
    QWidget* panel() const override { return gallery_.panel(); }

private:
    Settings& settings_;
    // Declared before gallery_, whose paste check reads it: it is built first and destroyed last.
    Permissions permissions_;
    NotchShelfController gallery_;
};

}  // namespace

std::unique_ptr<GalleryOwner> makeGalleryOwner(ClipboardController& controller, Settings& settings, ToastCenter& toasts,
                                               ClipViewContext& clipViews, GalleryPlatform platform) {
    return std::make_unique<GalleryShellOwner>(controller, settings, toasts, clipViews, platform);
}

}  // namespace tovra
