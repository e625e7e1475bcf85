#pragma once
#include <QStringList>

#include <memory>

#include "controller/ConsoleToastCenter.h"
#include "controller/ControllerDependencies.h"
#include "controller/QtScheduler.h"
#include "controller/Settings.h"
#include "controller/WebsitePreviewCache.h"
#include "platform/Clock.h"
#include "platform/linux/LinuxPasteboard.h"
#include "platform/linux/LinuxScreenshotTool.h"
#include "platform/linux/QtHtmlToText.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11FrontmostApplication.h"
#include "platform/linux/X11SyntheticKeyboard.h"

namespace tovra {

// The Linux services the controller runs on, built once by the composition root after the
// application object exists. Main thread only; must outlive the controller.
class ProgramServices {
public:
    explicit ProgramServices(std::shared_ptr<X11Connection> x11);

    // The controller's dependencies over these services and the user's real key store and
    // vault folder.
    ControllerDependencies controllerDependencies(const QStringList& arguments);

    Settings& settings() { return settings_; }
    QuickLookCenter& quickLook() { return quickLook_; }

private:
    std::shared_ptr<X11Connection> x11_;
    LinuxPasteboard pasteboard_;
    X11FrontmostApplication frontmost_;
    QtScheduler scheduler_;
    SystemClock clock_;
    X11SyntheticKeyboard keyboard_;
    QtHtmlToText html_;
    LinuxScreenshotTool screenshots_;
    Settings settings_;
    ConsoleToastCenter toasts_;
    NoQuickLookCenter quickLook_;
    WebsitePreviewCache previewCache_;
};

}  // namespace tovra
