#include "app/ClipViewServices.h"

#include <QIcon>

#include "app/ProgramServices.h"

namespace tovra {

ClipViewServices::ClipViewServices(ProgramServices& services, ClipboardController& controller)
    : services_(services),
      media_(controller, pool_, IconTheme::fromEnvironment(QIcon::themeName()), ClipMedia::defaultThumbnailCache()),
      websiteIcons_(network_, services.settings(), pool_),
      context_{controller,
               services.settings(),
               pool_,
               services.appIcons(),
               media_,
               websiteIcons_,
               network_,
               services.previewCache(),
               services.chrome().preferences,
               services.chrome().windowSystem,
               services.chrome().clicks,
               nullptr},
      quickLook_(context_) {
    context_.quickLook = &quickLook_;
    services_.quickLookForwarder().setTarget(&quickLook_);
}

ClipViewServices::~ClipViewServices() {
    services_.quickLookForwarder().setTarget(nullptr);
    quickLook_.hide();
    // Decoding jobs use the media reader: they end before it goes.
    pool_.waitForDone();
}

}  // namespace tovra
