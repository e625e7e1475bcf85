#include "app/LauncherOwner.h"

#include "app/input/GlobalShortcutTable.h"
#include "controller/Settings.h"
#include "ui/launcher/QuickPasteController.h"

namespace tovra {
namespace {

class LauncherOwner final : public PanelOwner {
public:
    LauncherOwner(ClipboardController& controller, Settings& settings, ChromeServices chrome,
                  std::function<void(const Clip&)> showQuickLook)
        : settings_(settings),
          launcher_(controller,
                    LauncherServices{chrome.preferences, chrome.windowSystem, chrome.clicks, std::move(showQuickLook)}) {
        launcher_.onWillShow = [this] {
            if (onWillShow) onWillShow();
        };
    }

    void show() override {
        // While the panel holds the keyboard our global grabs don't fire, so the panel closes
        // itself on the binding in effect now.
        const auto name = ShortcutName::quickPaste;
        const auto stored = settings_.shortcutBinding(GlobalShortcutTable::storedName(name));
        launcher_.setToggleShortcut(GlobalShortcutTable::interpret(name, stored).sequence);
        launcher_.show();
    }
    void hide() override { launcher_.hide(); }
    QWidget* panel() const override { return launcher_.panel(); }

private:
    Settings& settings_;
    QuickPasteController launcher_;
};

}  // namespace

std::unique_ptr<PanelOwner> makeLauncherOwner(ClipboardController& controller, Settings& settings, ChromeServices chrome,
                                              std::function<void(const Clip&)> showQuickLook) {
    return std::make_unique<LauncherOwner>(controller, settings, chrome, std::move(showQuickLook));
}

}  // namespace tovra
