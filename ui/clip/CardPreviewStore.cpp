#include "ui/clip/CardPreviewStore.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <utility>

#include "controller/Async.h"
#include "controller/ClipboardController.h"
#include "controller/Settings.h"
#include "ui/chrome/ClipColorParser.h"
#include "ui/clip/ClipCard.h"
#include "ui/clip/ClipMedia.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/ClipViewText.h"
#include "ui/clip/WebsiteIcons.h"
#include "ui/clip/WebsitePreviewLoader.h"

namespace tovra {
namespace {

// The height of the card preview every owner draws (a 196-point card less its meta row),
// and of the link card's picture band.
constexpr qreal previewHeight = 196 - ClipCard::metaHeight;
constexpr qreal bandHeight = 79;
constexpr int siteIconPixels = 2 * 18;

qint64 bytesOf(const QImage& image) { return image.isNull() ? 0 : image.sizeInBytes(); }

}  // namespace

qint64 CardPreviewStore::State::pictureBytes() const {
    qint64 bytes = 0;
    if (image) bytes += bytesOf(*image);
    if (websiteImage) bytes += bytesOf(*websiteImage);
    if (siteIcon) bytes += bytesOf(*siteIcon);
    if (!fitted.isNull()) bytes += qint64(fitted.width()) * fitted.height() * fitted.depth() / 8;
    return bytes;
}

qint64 CardPreviewStore::screenfulBytes(QSize cover, int pictureSide) {
    // The largest screen, filled with cards: what one view can show at once.
    QSize logical(1920, 1080);
    qreal ratio = 1;
    qint64 largest = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const qint64 pixels = qint64(screen->size().width()) * screen->size().height();
        if (pixels > largest) {
            largest = pixels;
            logical = screen->size();
            ratio = screen->devicePixelRatio();
        }
    }
    const qreal cardWidth = pictureSide / 2.0;
    const qint64 columns = static_cast<qint64>(std::ceil(logical.width() / (cardWidth + 12)));
    const qint64 rows = static_cast<qint64>(std::ceil(logical.height() / (196 + 12.0)));
    const qint64 perCard = qint64(cover.width()) * cover.height() * 4 +
                           static_cast<qint64>(cardWidth * ratio) * static_cast<qint64>(previewHeight * ratio) * 4;
    return columns * rows * perCard;
}

CardPreviewStore::CardPreviewStore(ClipViewContext& context, int pictureSide, QObject* parent)
    : QObject(parent),
      context_(context),
      pictureSide_(pictureSide),
      cover_(pictureSide, static_cast<int>(std::ceil(pictureSide * previewHeight / ClipCard::width))),
      bandCover_(pictureSide, static_cast<int>(std::ceil(pictureSide * bandHeight / ClipCard::width))),
      budget_(std::max(minimumBytes, screenfulBytes(cover_, pictureSide))) {
    clock_.start();
    trimLater_.setSingleShot(true);
    trimLater_.setInterval(recentMs + 50);
    connect(&trimLater_, &QTimer::timeout, this, &CardPreviewStore::trim);
    // Locking clears every picture; unlocking forgets what was painted while locked (no
    // load could run then), so every card loads as on a fresh start.
    connect(&context_.controller, &ClipboardController::isUnlockedChanged, this, &CardPreviewStore::forgetAll);
    connect(&context_.settings, &Settings::changed, this, [this](const QString& key) {
        if (key != QLatin1String("richLinkPreviewsEnabled") && key != QLatin1String("websiteIconsEnabled")) return;
        // The key of every card changes: each loads again when it is next painted.
        for (auto& entry : entries_) entry->key.clear();
        for (auto it = entries_.cbegin(); it != entries_.cend(); ++it) emit changed(it.key());
    });
}

CardPreviewStore::~CardPreviewStore() {
    for (auto& entry : entries_) cancelFetches(*entry);
}

void CardPreviewStore::cancelFetches(Entry& entry) {
    if (entry.loader) entry.loader->cancel();
    // Nobody waits for the site icon any more: its transfer stops.
    cancelIfRunning(entry.iconFetch);
}

void CardPreviewStore::clear() {
    for (auto& entry : entries_) cancelFetches(*entry);
    entries_.clear();
    order_.clear();
}

void CardPreviewStore::forgetAll() {
    const QList<qint64> ids = entries_.keys();
    clear();
    for (qint64 id : ids) emit changed(id);
}

CardPreviewStore::Entry* CardPreviewStore::find(qint64 id) const {
    const auto it = entries_.constFind(id);
    return it == entries_.constEnd() ? nullptr : it->get();
}

bool CardPreviewStore::current(qint64 id, quint64 token) const {
    const Entry* entry = find(id);
    return entry && entry->token == token;
}

qint64 CardPreviewStore::pictureBytes() const {
    qint64 bytes = 0;
    for (const auto& entry : entries_) bytes += entry->state.pictureBytes();
    return bytes;
}

void CardPreviewStore::touch(Entry& entry) {
    entry.usedAt = clock_.elapsed();
    if (entry.used != order_.begin()) order_.splice(order_.begin(), order_, entry.used);
}

const CardPreviewStore::State& CardPreviewStore::state(const Clip& clip) {
    std::shared_ptr<Entry>& slot = entries_[clip.id];
    if (!slot) {
        slot = std::make_shared<Entry>();
        order_.push_front(clip.id);
        slot->used = order_.begin();
        slot->usedAt = clock_.elapsed();
        // Too many entries: the oldest go once this paint is over.
        if (entries_.size() > maximumEntries && !trimLater_.isActive()) trimLater_.start(0);
    }
    Entry& entry = *slot;
    touch(entry);
    const QString key = QStringLiteral("%1-%2-%3")
                            .arg(clip.id)
                            .arg(context_.settings.richLinkPreviewsEnabled())
                            .arg(context_.settings.websiteIconsEnabled());
    if (entry.key != key) {
        entry.key = key;
        load(clip, entry);
    }
    return entry.state;
}

const CardPreviewStore::State* CardPreviewStore::loaded(qint64 clipID) const {
    const Entry* entry = find(clipID);
    return entry ? &entry->state : nullptr;
}

void CardPreviewStore::stopWebsite(Entry& entry) {
    if (entry.loader) entry.loader->cancel();
    // Its answer is not applied: the flag it set goes with it.
    entry.loaderSerial = ++nextToken_;
    entry.state.previewLoading = false;
}

void CardPreviewStore::load(const Clip& clip, Entry& entry) {
    entry.token = ++nextToken_;
    stopWebsite(entry);
    cancelIfRunning(entry.iconFetch);
    const quint64 token = entry.token;
    const qint64 id = clip.id;
    if (!context_.controller.isUnlocked()) return;
    switch (ClipViewText::groupOf(clip.kind)) {
    case ClipViewText::KindGroup::picture: {
        // Decoded and scaled on the pool: a full-size screenshot is never kept or drawn at card size.
        context_.media.image(clip, pictureSize, cover_).then(this, [this, id, token](std::optional<QImage> picture) {
            if (!current(id, token) || !context_.controller.isUnlocked()) return;
            Entry& e = *find(id);
            ClipMedia::tracePicture(QStringLiteral("card"), id, picture.has_value());
            if (!picture) {
                e.state.failed = true;
                return emit changed(id);
            }
            e.state.image = std::move(*picture);
            e.state.fitted = QPixmap();
            e.state.fittedFor = QSize();
            arrived(e);
            emit changed(id);
        });
        return;
    }
    case ClipViewText::KindGroup::color:
        context_.controller.loadData(clip).then(this, [this, id, token](std::optional<Bytes> bytes) {
            if (!current(id, token)) return;
            Entry& e = *find(id);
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
                Entry& asking = *find(id);
                asking.iconFetch = context_.websiteIcons.image(QString::fromStdString(text));
                asking.iconFetch.then(this, [this, id, token](std::optional<QImage> icon) {
                        if (!current(id, token) || !context_.controller.isUnlocked()) return;
                        // Drawn at 18 points: kept at twice that.
                        if (icon && (icon->width() > siteIconPixels || icon->height() > siteIconPixels)) {
                            *icon = icon->scaled(siteIconPixels, siteIconPixels, Qt::KeepAspectRatio,
                                                 Qt::SmoothTransformation);
                        }
                        Entry& e = *find(id);
                        e.state.siteIcon = std::move(icon);
                        arrived(e);
                        emit changed(id);
                    });
            });
        }
        if (context_.settings.richLinkPreviewsEnabled()) loadWebsite(clip);
        return;
    }
}

void CardPreviewStore::loadWebsite(const Clip& clip) {
    Entry* found = find(clip.id);
    if (!found) return;
    Entry& entry = *found;
    if (entry.state.previewLoading || clip.containedSecret || !context_.controller.isUnlocked()) return;
    entry.state.previewLoading = true;
    const qint64 id = clip.id;
    const quint64 serial = entry.loaderSerial = ++nextToken_;
    entry.loader = std::make_unique<WebsitePreviewLoader>(context_.network, context_.previewCache, context_.pool);
    emit changed(id);
    // Each step goes on only while this load is the entry's current one; whatever replaced
    // it (another load, a settings change, a lock) has already cleared the loading flag.
    const auto live = [this, id, serial]() -> Entry* {
        Entry* e = find(id);
        return e && e->loaderSerial == serial ? e : nullptr;
    };
    context_.controller.fullText(clip).then(this, [this, id, live](std::string text) {
        Entry* asking = live();
        if (!asking) return;
        asking->loader->load(QString::fromStdString(text)).then(this, [this, id, live](std::optional<WebsitePreview> result) {
            Entry* answered = live();
            if (!answered) return;
            answered->state.previewLoading = false;
            answered->state.websiteImage.reset();
            if (context_.controller.isUnlocked()) {
                std::optional<QByteArray> imageData;
                if (result) imageData = std::exchange(result->imageData, std::nullopt);
                answered->state.website = result;
                answered->state.previewFailed = !result.has_value();
                if (imageData) {
                    // Up to 5 MB of picture: decoded and scaled to the band on the pool.
                    runOnPool(
                        context_.pool, this,
                        [bytes = *imageData, cover = bandCover_] { return ClipMedia::decodeCovering(bytes, cover); },
                        [this, id, live](QImage decoded) {
                            Entry* shown = live();
                            if (!shown || !context_.controller.isUnlocked() || decoded.isNull()) return;
                            shown->state.websiteImage = std::move(decoded);
                            arrived(*shown);
                            emit changed(id);
                        });
                }
            }
            emit changed(id);
        });
    });
}

void CardPreviewStore::arrived(Entry& entry) {
    // Its card repaints now: it counts as painted, so making room never drops it before the
    // card had a chance to show it (which would only load it again).
    touch(entry);
    trim();
}

void CardPreviewStore::erase(qint64 id) {
    const auto it = entries_.find(id);
    if (it == entries_.end()) return;
    Entry& entry = **it;
    cancelFetches(entry);
    order_.erase(entry.used);
    entries_.erase(it);
}

void CardPreviewStore::trim() {
    qint64 bytes = pictureBytes();
    const qint64 now = clock_.elapsed();
    bool waiting = false;
    // From the entry painted longest ago: drop whole entries (its card, when painted again,
    // loads afresh). Over the bytes, only entries that hold pictures go (one still loading
    // frees nothing yet); over the count, any. Entries painted a moment ago belong to cards
    // on screen and stay; if those alone break the bounds, they are looked at again once
    // they are no longer recent.
    for (auto it = order_.end(); it != order_.begin();) {
        const bool overBytes = bytes > budget_;
        const bool overCount = static_cast<int>(entries_.size()) > maximumEntries;
        if (!overBytes && !overCount) break;
        --it;
        const qint64 id = *it;
        Entry* entry = find(id);
        if (now - entry->usedAt < recentMs) {
            waiting = true;
            break;
        }
        const qint64 held = entry->state.pictureBytes();
        if (!overCount && held == 0) continue;
        bytes -= held;
        it = std::next(it);  // erase() removes the node `it` pointed at
        erase(id);
    }
    if (waiting && !trimLater_.isActive()) trimLater_.start(recentMs + 50);
}

}  // namespace tovra
