#include "ui/library/LibraryThumbnails.h"

#include "controller/ClipboardController.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/ThumbnailLoader.h"

namespace tovra {

LibraryThumbnails::LibraryThumbnails(ClipViewContext& context, int size, QObject* parent)
    : QObject(parent), context_(context), size_(size) {
    // A lock forgets every loader: the rows shown after the unlock load their pictures anew.
    connect(&context_.controller, &ClipboardController::isUnlockedChanged, this, [this] {
        if (!context_.controller.isUnlocked()) clear();
    });
}

void LibraryThumbnails::clear() {
    entries_.clear();
    order_.clear();
}

LibraryThumbnails::~LibraryThumbnails() = default;

const ThumbnailLoader& LibraryThumbnails::loader(const Clip& clip) {
    const qint64 id = clip.id;
    auto found = entries_.find(id);
    if (found != entries_.end()) {
        order_.splice(order_.begin(), order_, found->second.used);
        return *found->second.loader;
    }
    if (entries_.size() >= static_cast<std::size_t>(capacity)) {
        entries_.erase(order_.back());
        order_.pop_back();
    }
    order_.push_front(id);
    Entry& entry = entries_[id];
    entry.used = order_.begin();
    entry.loader = std::make_unique<ThumbnailLoader>(context_, size_);
    connect(entry.loader.get(), &ThumbnailLoader::changed, this, [this, id] { emit changed(id); });
    // Told its clip once: a thumbnail depends only on what a clip id stands for.
    entry.loader->setClip(clip);
    return *entry.loader;
}

}  // namespace tovra
