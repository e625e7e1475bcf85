#pragma once
#include <QCache>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <chrono>
#include <optional>

namespace tovra {

class AppIconSource;

// The source applications' icons, keyed by bundle identifier (even an empty one), else by
// name; 128 entries, each kept at most `iconPixels` square (so at most 2 MB in all). A miss
// is remembered for `missLifetime`: rows of an application without an icon are painted
// again and again (every keystroke in a search), and each lookup reads the desktop entries;
// an application installed later is found once its miss has expired. The lookup reads
// files, so it runs on `pool`: icon() answers what is cached and starts a lookup for what is
// not; `iconFound` tells the views to draw again. Main thread only.
class AppIconCache final : public QObject {
    Q_OBJECT
public:
    static constexpr int countLimit = 128;
    static constexpr int iconPixels = 64;
    static constexpr qint64 cacheBytes = qint64(countLimit) * iconPixels * iconPixels * 4;

    static constexpr std::chrono::milliseconds defaultMissLifetime{std::chrono::seconds(60)};

    AppIconCache(const AppIconSource& source, QThreadPool& pool, QObject* parent = nullptr,
                 std::chrono::milliseconds missLifetime = defaultMissLifetime);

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
    QSet<QString> inFlight_;
    std::chrono::milliseconds missLifetime_;
    QElapsedTimer clock_;
    QHash<QString, qint64> misses_;  // key → when it was missed (clock_ milliseconds)
};

}  // namespace tovra
