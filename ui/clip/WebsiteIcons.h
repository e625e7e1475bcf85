#pragma once
#include <QCache>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <optional>

namespace tovra {

class NetworkAccess;
class Settings;

// Website icons for link clips: fetched only while "websiteIconsEnabled" is on, from
// https://<host>/favicon.ico of an acceptable https link, at most 256,000 bytes, and kept in
// a memory cache of 100 hosts. Icons are drawn small (thumbnails), so each is kept at most
// `iconPixels` square: the cache holds at most 100 × 96 × 96 pixels, whatever the files
// decode to. Main thread only; the decode runs on `pool`.
class WebsiteIcons final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxBytes = 256'000;
    static constexpr int cacheLimit = 100;
    static constexpr int iconPixels = 96;
    static constexpr qint64 cacheBytes = qint64(cacheLimit) * iconPixels * iconPixels * 4;

    WebsiteIcons(NetworkAccess& network, Settings& settings, QThreadPool& pool, QObject* parent = nullptr);

    // The icon of the link's host, or nothing (setting off, refused link, network failure,
    // non-200, redirect, too large, undecodable, setting turned off meanwhile). Never fails.
    // Cancelling the returned future stops the fetch.
    QFuture<std::optional<QImage>> image(const QString& linkText);
    // What the cache holds, in bytes of pixels.
    qint64 cachedBytes() const;

private:
    NetworkAccess& network_;
    Settings& settings_;
    QThreadPool& pool_;
    QCache<QString, QImage> cache_;
};

}  // namespace tovra
