#include "ui/clip/WebsiteIcons.h"

#include <QtConcurrent/QtConcurrentRun>

#include "controller/Async.h"
#include "controller/Settings.h"
#include "ui/clip/BoundedFetch.h"
#include "ui/clip/HostPolicy.h"
#include "ui/clip/NetworkAccess.h"

namespace tovra {

WebsiteIcons::WebsiteIcons(NetworkAccess& network, Settings& settings, QThreadPool& pool, QObject* parent)
    : QObject(parent), network_(network), settings_(settings), pool_(pool) {
    cache_.setMaxCost(cacheLimit);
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
    const QString host = icon->host(QUrl::FullyEncoded);
    if (const QImage* cached = cache_.object(host)) {
        done.finish(*cached);
        return done.future();
    }
    BoundedFetch::get(network_, {*icon, maxBytes, BoundedFetch::Overflow::fail, network_.timeouts().websiteIcon})
        .then(this,
              [this, done, host](BoundedFetch::Result fetched) {
                  if (!fetched.body || fetched.body->isEmpty()) return done.finish(std::nullopt);
                  QtConcurrent::run(&pool_, [bytes = *fetched.body] { return QImage::fromData(bytes); })
                      .then(this, [this, done, host](QImage decoded) {
                          // The user may have turned icons off while this was on its way.
                          if (decoded.isNull() || !settings_.websiteIconsEnabled()) return done.finish(std::nullopt);
                          cache_.setMaxCost(cacheLimit);
                          cache_.insert(host, new QImage(decoded), 1);
                          done.finish(decoded);
                      });
              });
    return done.future();
}

}  // namespace tovra
