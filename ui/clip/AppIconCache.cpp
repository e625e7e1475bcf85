#include "ui/clip/AppIconCache.h"

#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <utility>

#include "controller/Async.h"
#include "ui/clip/AppIconSource.h"
#include "ui/clip/ImageCacheCost.h"

namespace tovra {

AppIconCache::AppIconCache(const AppIconSource& source, QThreadPool& pool, QObject* parent)
    : QObject(parent), source_(source), pool_(pool) {
    cache_.setMaxCost(cacheBytes);
}

AppIconCache::~AppIconCache() {
    // A lookup still running reads the source, which its owner may destroy right after this.
    running_.waitForFinished();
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
    if (asked_.contains(key)) return std::nullopt;
    asked_.insert(key);
    wanted_.push_back({key, bundleID, appName});
    if (!lookingUp_) lookUpWanted();
    return std::nullopt;
}

void AppIconCache::lookUpWanted() {
    lookingUp_ = true;
    const AppIconSource* source = &source_;
    running_ = QtConcurrent::run(&pool_, [source, wanted = std::exchange(wanted_, {})] {
        std::vector<Answer> answers;
        for (const Wanted& one : wanted) {
            std::optional<QImage> found;
            try {
                found = source->lookup(one.bundleID, one.appName, iconPixels);
                // An icon file may be far larger than the side asked for.
                if (found && (found->width() > iconPixels || found->height() > iconPixels)) {
                    *found = found->scaled(iconPixels, iconPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                }
            } catch (const std::exception&) {
                found.reset();  // a failed lookup is a miss; the others still answer
            }
            answers.push_back({one.key, std::move(found)});
        }
        return answers;
    });
    // Read, not taken: the destructor may still wait on this future.
    whenFinished(running_, this, [this](QFuture<std::vector<Answer>> finished) {
        lookingUp_ = false;
        const std::vector<Answer> answers = finished.result();
        for (const Answer& answer : answers) {
            asked_.remove(answer.key);
            if (!answer.icon || answer.icon->isNull()) continue;
            // Every entry costs a full icon's bytes: at most `countLimit` entries.
            cache_.insert(answer.key, new QImage(*answer.icon), imageCacheCost(*answer.icon, cacheBytes, countLimit));
            emit iconFound(answer.key);
        }
        if (!wanted_.empty()) lookUpWanted();
    });
}

}  // namespace tovra
