/*
 * Finds the icon of a link's host, in a memory cache or by fetching and decoding it. A request
 * passes the setting, the host policy and the cache in turn, and each of them can settle the
 * future before a transfer starts. Otherwise the bytes go from the fetch to a decode on the pool
 * and return to this object, which alone touches the cache. A watcher on the caller's future
 * carries a cancel back to the transfer.
 */
#include "ui/clip/WebsiteIcons.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QImageReader>

#include "controller/Async.h"
#include "controller/Settings.h"
#include "ui/clip/BoundedFetch.h"
#include "ui/clip/HostPolicy.h"
#include "ui/clip/ImageCacheCost.h"
#include "ui/clip/NetworkAccess.h"
#include "ui/clip/PictureDecoder.h"

namespace tovra {

WebsiteIcons::WebsiteIcons(NetworkAccess& network, Settings& settings, QThreadPool& pool, QObject* parent)
    : QObject(parent), network_(network), settings_(settings), pool_(pool) {
    // The limit counts bytes, not entries: 100 × 96 × 96 × 4 = 3,686,400.
    cache_.setMaxCost(cacheBytes);
}

namespace {

// Decoded no larger than it is drawn: a small file may claim a picture of many megabytes.
QImage decodeIcon(QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Comes before size() and read(), so a refused file is never decoded here.
    if (PictureDecoder::readsOtherFiles(reader)) return {};
    const QSize full = reader.size();
    // Judged by the claimed size, before any pixels are read: 8192 × 8192 is exactly the limit and
    // passes. The product is taken in 64 bits because two ints could overflow.
    if (full.isValid() && qint64(full.width()) * full.height() > 64LL * 1024 * 1024) return {};
    const int side = WebsiteIcons::iconPixels;
    // A 256 × 128 icon is read as 96 × 48; smaller ones are not enlarged.
    if (full.isValid() && (full.width() > side || full.height() > side)) {
        reader.setScaledSize(full.scaled(side, side, Qt::KeepAspectRatio));
    }
    QImage icon = reader.read();
    // Without a size known in advance no scaled size was set, so the result is measured again. A
    // failed read has width 0 and passes through as a null image.
    if (icon.width() > side || icon.height() > side) {
        icon = icon.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return icon;
}

}  // namespace

qint64 WebsiteIcons::cachedBytes() const {
    qint64 bytes = 0;
    for (const QString& host : cache_.keys()) bytes += cache_.object(host)->sizeInBytes();
    return bytes;
}

QFuture<std::optional<QImage>> WebsiteIcons::image(const QString& linkText) {
    Completion<std::optional<QImage>> done;
    const auto nothing = [done] { done.finish(std::nullopt); };
    if (!settings_.websiteIconsEnabled()) {
        nothing();
        return done.future();
    }
    const std::optional<QUrl> icon = HostPolicy::faviconUrl(linkText, [this](const QString& host) { return network_.permitsHost(host); });
    if (!icon) {
        nothing();
        return done.future();
    }
    // Keyed by host, so links to different pages of one site share an entry.
    const QString host = icon->host(QUrl::FullyEncoded);
    if (const QImage* cached = cache_.object(host)) {
        done.finish(*cached);
        return done.future();
    }
    QFuture<BoundedFetch::Result> fetch = BoundedFetch::get(
        network_, {*icon, maxBytes, BoundedFetch::Overflow::fail, QDeadlineTimer(network_.timeouts().websiteIcon)});
    // A caller that cancels its future (its thumbnail went away) stops the transfer too.
    auto* watcher = new QFutureWatcher<std::optional<QImage>>(this);
    connect(watcher, &QFutureWatcherBase::canceled, this, [fetch, done]() mutable {
        cancelIfRunning(fetch);
        done.finish(std::nullopt);  // a cancelled fetch runs no continuation
    });
    // Connected before setFuture(), so that neither signal can be missed; the watcher then deletes
    // itself once the future has finished.
    connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    watcher->setFuture(done.future());
    fetch.then(this,
              [this, done, host](BoundedFetch::Result fetched) {
                  if (done.isCanceled()) return;
                  if (!fetched.body || fetched.body->isEmpty()) return done.finish(std::nullopt);
                  runOnPool(pool_, this, [bytes = *fetched.body] { return decodeIcon(bytes); },
                            [this, done, host](QImage decoded) {
                          if (done.isCanceled()) return;
                          // The user may have turned icons off while this was on its way.
                          if (decoded.isNull() || !settings_.websiteIconsEnabled()) return done.finish(std::nullopt);
                          cache_.setMaxCost(cacheBytes);
                          // The cache takes ownership of the copy. Two requests under way for one
                          // host each fetch, and the later insert replaces the earlier entry.
                          cache_.insert(host, new QImage(decoded), imageCacheCost(decoded, cacheBytes, cacheLimit));
                          done.finish(decoded);
                      });
              });
    return done.future();
}

}  // namespace tovra
