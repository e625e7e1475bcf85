#pragma once
#include <QCache>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <optional>
#include <vector>

namespace tovra {

class AppIconSource;

// The source applications' icons, keyed by bundle identifier (even an empty one), else by
// name; 128 entries, each kept at most `iconPixels` square (so at most 2 MB in all). A miss
// is not remembered. The lookup reads files, so it runs on `pool`:
// icon() answers what is cached and starts a lookup for what is not; `iconFound` tells the
// views to draw again. One lookup runs at a time: the keys asked for meanwhile (the other rows
// of a list being drawn) are looked up together after it, each once. Going away waits for the
// lookup on its way, so the source need only outlive the cache, not the pool's queue. Main
// thread only.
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
    struct Wanted {
        QString key;
        std::optional<QString> bundleID;
        std::optional<QString> appName;
    };
    struct Answer {
        QString key;
        std::optional<QImage> icon;
    };
    // Looks up what is wanted, on the pool.
    void lookUpWanted();

    const AppIconSource& source_;
    QThreadPool& pool_;
    QCache<QString, QImage> cache_;
    QSet<QString> asked_;         // wanted or being looked up
    std::vector<Wanted> wanted_;  // not looked up yet
    QFuture<std::vector<Answer>> running_;
    bool lookingUp_ = false;  // until the running lookup's answers are taken in
};

}  // namespace tovra
