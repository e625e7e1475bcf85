#include "app/ShellInput.h"

#include <QCoreApplication>
#include <QPointer>

#include "app/AppDelegate.h"
#include "controller/ClipboardController.h"

namespace tovra {

ShellInput::ShellInput(Settings& settings, Scheduler& scheduler, const Clock& clock, KeyGrabber& keys,
                       KeyboardHold& hold, PointerSource& pointer)
    : shortcuts_(settings, keys, &hold), hover_(settings, scheduler, clock, pointer, screens_) {}

void ShellInput::start(AppDelegate& delegate) {
    // Each action reads the delegate when it runs and does nothing once it is gone.
    QPointer<AppDelegate> self(&delegate);
    auto with = [self](auto action) {
        return [self, action](auto... arguments) {
            if (self) action(*self, arguments...);
        };
    };
    shortcuts_.setActions(ShortcutActions{
        .toggleQuickPaste = with([](AppDelegate& d) {
            if (d.quickPaste().panel() != nullptr) {
                d.quickPaste().hide();
            } else {
                d.quickPaste().show();
            }
        }),
        .togglePause = with([](AppDelegate& d) { d.controller().toggleCapture(); }),
        .captureScreenshot = with([](AppDelegate& d) { d.controller().captureScreenshot(); }),
        .toggleShelf = with([](AppDelegate& d) { d.toggleGallery(); }),
        .toggleFloatingShelf = with([](AppDelegate& d) { d.togglePinboard(); }),
        .confirmPanicWipe = with([](AppDelegate& d) { d.confirmPanicWipe(); }),
        .pasteRecent = with([](AppDelegate& d, int index) {
            // A panel holding the keyboard would take the paste itself: it closes first, and the
            // clip goes to the application the user was in.
            d.closeKeyboardPanels();
            d.controller().pasteRecent(index);
        }),
    });
    shortcuts_.registerHotkeys(false);
    // Inside a panel that holds the keyboard the grabs above never fire.
    QCoreApplication::instance()->installEventFilter(&grabbedShortcuts_);

    hover_.setCanOpen([self] { return self && self->canOpenHover(); });
    hover_.setOpen([self](const HoverScreen& screen, bool nearDock) {
        if (self) self->openFromHover(screen.screen, nearDock);
    });
    hover_.start();
}

}  // namespace tovra
