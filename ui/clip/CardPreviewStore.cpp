#include "ui/clip/CardPreviewStore.h"

#include <QtConcurrent/QtConcurrentRun>

#include "controller/ClipboardController.h"
#include "controller/Settings.h"
#include "ui/chrome/ClipColorParser.h"
#include "ui/clip/ClipMedia.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/ClipViewText.h"
#include "ui/clip/WebsiteIcons.h"
#include "ui/clip/WebsitePreviewLoader.h"

namespace tovra {
namespace {
// About 150 cards' pictures at 2× card size.
constexpr int pictureCacheCost = 150;
}

CardPreviewStore::CardPreviewStore(ClipViewContext& context, int pictureSide, QObject* parent)
    : QObject(parent), context_(context), pictureSide_(pictureSide) {
    pictures_.setMaxCost(pictureCacheCost);
    connect(&context_.controller, &ClipboardController::isUnlockedChanged, this, [this] {
        if (!context_.controller.isUnlocked()) locked();
    });
    connect(&context_.settings, &Settings::changed, this, [this](const QString& key) {
        if (key != QLatin1String("richLinkPreviewsEnabled") && key != QLatin1String("websiteIconsEnabled")) return;
        // The key of every card changes: each loads again when it is next painted.
        for (auto& entry : entries_) entry->key.clear();
        for (auto it = entries_.cbegin(); it != entries_.cend(); ++it) emit changed(it.key());
    });
}

CardPreviewStore::~CardPreviewStore() {
    for (auto& entry : entries_) {
        if (entry->loader) entry->loader->cancel();
    }
}

void CardPreviewStore::clear() {
    for (auto& entry : entries_) {
        if (entry->loader) entry->loader->cancel();
    }
    entries_.clear();
    pictures_.clear();
}

bool CardPreviewStore::current(qint64 id, quint64 token) const {
    const auto it = entries_.constFind(id);
    return it != entries_.constEnd() && (*it)->token == token;
}

const CardPreviewStore::State& CardPreviewStore::state(const Clip& clip) {
    std::shared_ptr<Entry>& slot = entries_[clip.id];
    if (!slot) slot = std::make_shared<Entry>();
    Entry& entry = *slot;
    const QString key = QStringLiteral("%1-%2-%3")
                            .arg(clip.id)
                            .arg(context_.settings.richLinkPreviewsEnabled())
                            .arg(context_.settings.websiteIconsEnabled());
    if (entry.imageLoaded && !pictures_.contains(clip.id)) {
        // The picture was evicted: load it again.
        entry.imageLoaded = false;
        entry.state.image.reset();
        entry.key.clear();
    }
    if (entry.key != key) {
        entry.key = key;
        load(clip, entry);
    }
    return entry.state;
}

void CardPreviewStore::load(const Clip& clip, Entry& entry) {
    entry.token = ++nextToken_;
    const quint64 token = entry.token;
    const qint64 id = clip.id;
    if (!context_.controller.isUnlocked()) return;
    switch (ClipViewText::groupOf(clip.kind)) {
    case ClipViewText::KindGroup::picture: {
        // Scaled on the pool: a full-size screenshot is never kept or drawn at card size.
        context_.media.image(clip, pictureSize, pictureSide_).then(this, [this, id, token](std::optional<QImage> picture) {
            if (!current(id, token) || !context_.controller.isUnlocked()) return;
            Entry& e = *entries_[id];
            if (!picture) {
                e.state.failed = true;
                return emit changed(id);
            }
            e.state.image = *picture;
            e.state.fitted = QPixmap();
            e.imageLoaded = true;
            pictures_.insert(id, new QImage(*picture), 1);
            emit changed(id);
        });
        return;
    }
    case ClipViewText::KindGroup::color:
        context_.controller.loadData(clip).then(this, [this, id, token](std::optional<Bytes> bytes) {
            if (!current(id, token)) return;
            Entry& e = *entries_[id];
            std::optional<ClipColorParser::Formats> formats;
            if (bytes) {
                formats = ClipColorParser::formats(
                    QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size())));
            }
            if (formats) {
                e.state.color = formats->color;
                e.state.hex = formats->hex;
            } else {
                e.state.failed = true;
            }
            emit changed(id);
        });
        return;
    case ClipViewText::KindGroup::text:
        if (clip.kind != ClipKind::link) return;
        if (context_.settings.websiteIconsEnabled() && !clip.containedSecret) {
            context_.controller.fullText(clip).then(this, [this, id, token](std::string text) {
                if (!current(id, token)) return;
                context_.websiteIcons.image(QString::fromStdString(text))
                    .then(this, [this, id, token](std::optional<QImage> icon) {
                        if (!current(id, token) || !context_.controller.isUnlocked()) return;
                        entries_[id]->state.siteIcon = std::move(icon);
                        emit changed(id);
                    });
            });
        }
        if (context_.settings.richLinkPreviewsEnabled()) loadWebsite(clip);
        return;
    }
}

void CardPreviewStore::loadWebsite(const Clip& clip) {
    auto it = entries_.find(clip.id);
    if (it == entries_.end()) return;
    Entry& entry = **it;
    if (entry.state.previewLoading || clip.containedSecret || !context_.controller.isUnlocked()) return;
    entry.state.previewLoading = true;
    const qint64 id = clip.id;
    const quint64 token = entry.token;
    entry.loader = std::make_unique<WebsitePreviewLoader>(context_.network, context_.previewCache, context_.pool);
    WebsitePreviewLoader* loader = entry.loader.get();
    emit changed(id);
    context_.controller.fullText(clip).then(this, [this, id, token, loader](std::string text) {
        if (!current(id, token) || entries_[id]->loader.get() != loader) return;
        loader->load(QString::fromStdString(text)).then(this, [this, id, token](std::optional<WebsitePreview> result) {
            if (!current(id, token)) return;
            Entry& e = *entries_[id];
            e.state.previewLoading = false;
            if (context_.controller.isUnlocked()) {
                e.state.website = result;
                e.state.previewFailed = !result.has_value();
                e.state.websiteImage.reset();
                if (result && result->imageData) {
                    // Up to 5 MB of picture: decoded on the pool.
                    QtConcurrent::run(&context_.pool, [bytes = *result->imageData] { return QImage::fromData(bytes); })
                        .then(this, [this, id, token](QImage decoded) {
                            if (!current(id, token) || !context_.controller.isUnlocked() || decoded.isNull()) return;
                            entries_[id]->state.websiteImage = decoded;
                            emit changed(id);
                        });
                }
            }
            emit changed(id);
        });
    });
}

void CardPreviewStore::locked() {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        Entry& entry = **it;
        if (entry.loader) entry.loader->cancel();
        entry.state.image.reset();
        entry.state.website.reset();
        entry.state.websiteImage.reset();
        entry.state.siteIcon.reset();
        entry.imageLoaded = false;
        entry.token = ++nextToken_;  // loads still running are dropped
        entry.state.previewLoading = false;
        emit changed(it.key());
    }
    pictures_.clear();
}

}  // namespace tovra
