#include "ui/launcher/LauncherThumbnails.h"

#include <QPainter>

#include "ui/clip/AppIconCache.h"
#include "ui/clip/ClipThumbnail.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/ThumbnailLoader.h"

namespace tovra {

LauncherThumbnails::LauncherThumbnails(ClipViewContext& context, int size, QObject* parent)
    : QObject(parent), context_(context), size_(size) {
    // A source badge's application icon may arrive after its row was painted.
    connect(&context_.appIcons, &AppIconCache::iconFound, this, &LauncherThumbnails::changed);
}

LauncherThumbnails::~LauncherThumbnails() = default;

void LauncherThumbnails::paint(QPainter& painter, const QRectF& square, const Clip& clip) {
    auto it = loaders_.find(clip.id);
    if (it == loaders_.end()) {
        auto loader = std::make_unique<ThumbnailLoader>(context_, size_);
        connect(loader.get(), &ThumbnailLoader::changed, this, &LauncherThumbnails::changed);
        // Started before it is stored: the first changed() repaints a row that finds it.
        const QSignalBlocker quiet(loader.get());
        loader->setClip(clip);
        it = loaders_.emplace(clip.id, std::move(loader)).first;
    }
    // The row's own clip (its pin or source may be newer than the loader's copy).
    ClipThumbnail::paintState(painter, square, context_, clip, it->second->image(), it->second->swatch());
}

void LauncherThumbnails::retain(const std::unordered_set<std::int64_t>& visibleIDs) {
    std::erase_if(loaders_, [&](const auto& entry) { return !visibleIDs.contains(entry.first); });
}

const ThumbnailLoader* LauncherThumbnails::loader(std::int64_t clipID) const {
    const auto it = loaders_.find(clipID);
    return it == loaders_.end() ? nullptr : it->second.get();
}

}  // namespace tovra
