#include "ui/clip/AppIconCache.h"

#include <QtConcurrent/QtConcurrentRun>

#include "ui/clip/AppIconSource.h"

namespace tovra {

AppIconCache::AppIconCache(const AppIconSource& source, QThreadPool& pool, QObject* parent)
    : QObject(parent), source_(source), pool_(pool) {
    cache_.setMaxCost(countLimit);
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
    inFlight_.insert(key);
    const AppIconSource* source = &source_;
    QtConcurrent::run(&pool_, [source, bundleID, appName] { return source->lookup(bundleID, appName, iconPixels); })
        .then(this, [this, key](std::optional<QImage> found) {
            inFlight_.remove(key);
            if (!found || found->isNull()) return;
            cache_.insert(key, new QImage(*found), 1);
            emit iconFound(key);
        });
    return std::nullopt;
}

}  // namespace tovra
