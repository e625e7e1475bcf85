#pragma once
#include <QThreadPool>

#include "ui/clip/ClipMedia.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/NetworkAccess.h"
#include "ui/clip/WebsiteIcons.h"

namespace tovra {

class ClipboardController;
class ProgramServices;

// What the clip views of every surface load through (thumbnails, file pictures, website
// icons), built once by the composition root after the controller. Its pool decodes pictures
// off the main thread. Main thread only; must outlive the surfaces and be dropped before the
// controller (the pool's work reads clips through it).
class ClipViewServices {
public:
    ClipViewServices(ClipboardController& controller, ProgramServices& services);
    ~ClipViewServices();

    ClipViewContext& context() { return context_; }

private:
    QThreadPool pool_;
    NetworkAccess network_;
    ClipMedia media_;
    WebsiteIcons websiteIcons_;
    ClipViewContext context_;
};

}  // namespace tovra
