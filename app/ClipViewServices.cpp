#include "app/ClipViewServices.h"

#include <QIcon>

#include "app/ProgramServices.h"

namespace tovra {

ClipViewServices::ClipViewServices(ClipboardController& controller, ProgramServices& services)
    : media_(controller, pool_, IconTheme::fromEnvironment(QIcon::themeName()), ClipMedia::defaultThumbnailCache()),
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
               nullptr} {}

// Decodes still running hold the media and icons: let them end first.
ClipViewServices::~ClipViewServices() { pool_.waitForDone(); }

}  // namespace tovra
