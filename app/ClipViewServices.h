#pragma once
#include <QThreadPool>

#include "ui/clip/ClipMedia.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/NetworkAccess.h"
#include "ui/clip/PanelQuickLookCenter.h"
#include "ui/clip/WebsiteIcons.h"

namespace tovra {

class ClipboardController;
class ProgramServices;

// What the clip views of the program work with (pictures, website icons, link previews) and
// the one Quick Look panel. Built by the composition root once the controller exists; points
// the controller's Quick Look forwarder at the panel for as long as both live. Must be
// destroyed before the controller and the services. Main thread only.
class ClipViewServices {
public:
    ClipViewServices(ProgramServices& services, ClipboardController& controller);
    ~ClipViewServices();
    ClipViewServices(const ClipViewServices&) = delete;
    ClipViewServices& operator=(const ClipViewServices&) = delete;

    ClipViewContext& context() { return context_; }
    PanelQuickLookCenter& quickLook() { return quickLook_; }

private:
    ProgramServices& services_;
    QThreadPool pool_;
    NetworkAccess network_;
    ClipMedia media_;
    WebsiteIcons websiteIcons_;
    ClipViewContext context_;
    PanelQuickLookCenter quickLook_;
};

}  // namespace tovra
