#pragma once
#include <QFuture>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <memory>
#include <optional>

#include "controller/Async.h"
#include "controller/WebsitePreviewCache.h"
#include "ui/clip/BoundedFetch.h"

namespace tovra {

class NetworkAccess;

// Fetches one link's preview: the page's og:title (else <title>, else the host) and og:image
// (at most 5,000,000 bytes), from at most the first 1,000,000 bytes of HTML, page and picture
// together within the metadata time-out; for a video link without an image, the video's
// thumbnail (at most 1,000,000 bytes, within its own time-out). The page is parsed on the
// pool within the metadata time-out, and a cancel stops that parse too. Results go into the
// shared cache (50 entries, emptied at lock). One loader per attempt; main thread only.
class WebsitePreviewLoader final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxHtmlBytes = 1'000'000;
    static constexpr qint64 maxImageBytes = 5'000'000;
    static constexpr qint64 maxThumbnailBytes = 1'000'000;
    static constexpr qsizetype cacheLimit = 50;

    WebsitePreviewLoader(NetworkAccess& network, WebsitePreviewCache& cache, QThreadPool& pool,
                         QObject* parent = nullptr);
    ~WebsitePreviewLoader() override;

    // At most one load per loader. Never fails: nothing for a refused link, a failed fetch,
    // a cancelled loader (a loader cancelled before its load asks for nothing unless the link
    // is cached) or a cache cleared meanwhile.
    QFuture<std::optional<WebsitePreview>> load(const QString& linkText);
    // Stops the fetch in flight; the load then gives nothing (unless it was a cache hit).
    void cancel();
    bool isCancelled() const { return cancelled_; }

private:
    void afterPage(BoundedFetch::Result page);
    void afterImage(std::optional<QString> title, BoundedFetch::Result image);
    void videoFallback(std::optional<WebsitePreview> result);
    void finish(std::optional<WebsitePreview> result);
    bool stale() const;
    QFuture<BoundedFetch::Result> fetch(const QUrl& url, qint64 maxBytes, BoundedFetch::Overflow overflow,
                                        QDeadlineTimer deadline);

    NetworkAccess& network_;
    WebsitePreviewCache& cache_;
    QThreadPool& pool_;
    bool cancelled_ = false;
    bool finished_ = true;
    QString text_;
    QUrl url_;
    QUuid generation_;
    // The page and its picture share one time-out: the metadata step as a whole is bounded.
    QDeadlineTimer metadataDeadline_;
    QFuture<BoundedFetch::Result> inFlight_;
    // Set on cancel: the page's parse on the pool stops at its next look.
    std::shared_ptr<std::atomic<bool>> stopParse_ = std::make_shared<std::atomic<bool>>(false);
    Completion<std::optional<WebsitePreview>> done_;
};

}  // namespace tovra
