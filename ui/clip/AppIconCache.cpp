#include "ui/clip/AppIconCache.h"

#include <QtConcurrent/QtConcurrentRun>

#include "ui/clip/AppIconSource.h"
#include "ui/clip/ImageCacheCost.h"

namespace tovra {

AppIconCache::AppIconCache(const AppIconSource& source, QThreadPool& pool, QObject* parent)
    : QObject(parent), source_(source), pool_(pool) {
    cache_.setMaxCost(cacheBytes);
}

AppIconCache::~AppIconCache() {
    // A lookup still running reads the source, which its owner may destroy right after this.
    for (QFuture<std::optional<QImage>>& lookup : inFlight_) lookup.waitForFinished();
}

qint64 AppIconCache::cachedBytes() const {
    qint64 bytes = 0;
    for (const QString& key : cache_.keys()) bytes += cache_.object(key)->sizeInBytes();
    return bytes;
}

QString AppIconCache::cacheKey(const std::optional<QString>& bundleID, const std::optional<QString>& appName) {
    if (bundleID) return *bundleID;
    if (appName) return *appName;
    return QStringLiteral("unknown");
}

std::optional<QImage> AppIconCache::icon(const std::optional<QString>& bundleID,
                                         const std::optional<QString>& appName) {
    if (!bundleID && !appName) return std::nullopt;
    const QString key = cacheKey(bundleID, appName);
    if (const QImage* cached = cache_.object(key)) return *cached;
    if (inFlight_.contains(key)) return std::nullopt;
    const AppIconSource* source = &source_;
    QFuture<std::optional<QImage>> lookup = QtConcurrent::run(&pool_, [source, bundleID, appName] {
        std::optional<QImage> found = source->lookup(bundleID, appName, iconPixels);
        // An icon file may be far larger than the side asked for.
        if (found && (found->width() > iconPixels || found->height() > iconPixels)) {
            *found = found->scaled(iconPixels, iconPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        return found;
    });
    inFlight_.insert(key, lookup);
    lookup.then(this, [this, key](std::optional<QImage> found) {
        inFlight_.remove(key);
        if (!found || found->isNull()) return;
        // Every entry costs a full icon's bytes: at most `countLimit` entries.
        cache_.insert(key, new QImage(*found), imageCacheCost(*found, cacheBytes, countLimit));
        emit iconFound(key);
    });
    return std::nullopt;
}

}  // namespace tovra
