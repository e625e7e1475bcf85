#include "ui/gallery/GalleryClipViews.h"

#include <QIcon>

#include "ui/clip/IconTheme.h"

namespace tovra {

GalleryClipViews::GalleryClipViews(Shared shared)
    : media_(shared.controller, pool_, IconTheme::fromEnvironment(QIcon::themeName()), ClipMedia::defaultThumbnailCache()),
      websiteIcons_(network_, shared.settings, pool_),
      context_{shared.controller,   shared.settings,      pool_,        shared.appIcons,
               media_,              websiteIcons_,        network_,     shared.previewCache,
               shared.accessibility, shared.windowSystem, shared.clicks, nullptr} {
    // Card pictures decode a few at a time, beside the controller's own pools.
    pool_.setMaxThreadCount(2);
}

GalleryClipViews::~GalleryClipViews() { pool_.waitForDone(); }

}  // namespace tovra
