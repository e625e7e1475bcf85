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
// a memory cache of 100 hosts. Main thread only; the decode runs on `pool`.
class WebsiteIcons final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxBytes = 256'000;
    static constexpr int cacheLimit = 100;

    WebsiteIcons(NetworkAccess& network, Settings& settings, QThreadPool& pool, QObject* parent = nullptr);

    // The icon of the link's host, or nothing (setting off, refused link, network failure,
    // non-200, redirect, too large, undecodable, setting turned off meanwhile). Never fails.
    // Cancelling the returned future stops the fetch.
    QFuture<std::optional<QImage>> image(const QString& linkText);

private:
    NetworkAccess& network_;
    Settings& settings_;
    QThreadPool& pool_;
    QCache<QString, QImage> cache_;
};

}  // namespace tovra
