/*
 * Wraps the launcher's controller as a PanelOwner, so the shell can show, hide and reach its panel
 * through the interface alone. The paint trace is attached during construction, before the first
 * opening, and only when it was requested.
 */
#include "app/LauncherOwner.h"

#include "app/LauncherPaintTrace.h"
#include "app/input/GlobalShortcutTable.h"
#include "controller/Settings.h"
#include "ui/launcher/QuickPasteController.h"

namespace tovra {
namespace {

class LauncherOwner final : public PanelOwner {
public:
    LauncherOwner(Settings& settings, LauncherServices services) : settings_(settings), launcher_(std::move(services)) {
        // Looks up the owner's callback at each opening, so the shell can set it after the factory
        // returns.
        launcher_.onWillShow = [this] {
            if (onWillShow) onWillShow();
        };
        // Owned by the launcher: parented to it.
        if (LauncherPaintTrace::requested()) new LauncherPaintTrace(launcher_);
    }

    void show() override {
        launcher_.show();
    }
    void hide() override { launcher_.hide(); }
    QWidget* panel() const override { return launcher_.panel(); }

private:
    Settings& settings_;
    QuickPasteController launcher_;
};

}  // namespace

std::unique_ptr<PanelOwner> makeLauncherOwner(Settings& settings, LauncherServices services) {
    return std::make_unique<LauncherOwner>(settings, std::move(services));
}

}  // namespace tovra
