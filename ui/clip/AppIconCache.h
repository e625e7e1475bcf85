#pragma once
#include <QCache>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <optional>

namespace tovra {

class AppIconSource;

// The source applications' icons, keyed by bundle identifier (even an empty one), else by
// name; 128 entries, each kept at most `iconPixels` square (so at most 2 MB in all). A miss
// is not remembered. The lookup reads files, so it runs on `pool`:
// icon() answers what is cached and starts a lookup for what is not; `iconFound` tells the
// views to draw again. Going away waits for the lookups on their way, so the source need
// only outlive the cache, not the pool's queue. Main thread only.
class AppIconCache final : public QObject {
    Q_OBJECT
public:
    static constexpr int countLimit = 128;
    static constexpr int iconPixels = 64;
    static constexpr qint64 cacheBytes = qint64(countLimit) * iconPixels * iconPixels * 4;

    AppIconCache(const AppIconSource& source, QThreadPool& pool, QObject* parent = nullptr);
    ~AppIconCache() override;

    std::optional<QImage> icon(const std::optional<QString>& bundleID, const std::optional<QString>& appName);
    // The cache key: the bundle identifier when present, else the name, else "unknown".
    static QString cacheKey(const std::optional<QString>& bundleID, const std::optional<QString>& appName);
    // What the cache holds, in bytes of pixels.
    qint64 cachedBytes() const;

signals:
    void iconFound(const QString& key);

private:
    const AppIconSource& source_;
    QThreadPool& pool_;
    QCache<QString, QImage> cache_;
    QHash<QString, QFuture<std::optional<QImage>>> inFlight_;
};

}  // namespace tovra
