/*
 * Builds one link's preview in steps, each started by the answer to the one before: the page is
 * fetched, parsed on the pool, then its picture is fetched, and a video link's thumbnail stands in
 * when no picture came. Before any request, load() can settle from the link policy, the cache or
 * an earlier cancel. A cancel or a new cache generation makes the load stale, and the chain then
 * ends with nothing. New results are stored and handed out in finish() alone.
 */
#include "ui/clip/WebsitePreviewLoader.h"

#include <QImage>

#include "controller/Async.h"
#include "core/VideoLink.h"
#include "ui/clip/HostPolicy.h"
#include "ui/clip/NetworkAccess.h"
#include "ui/clip/PageMetadata.h"
#include "ui/clip/PictureDecoder.h"

namespace tovra {

WebsitePreviewLoader::WebsitePreviewLoader(NetworkAccess& network, WebsitePreviewCache& cache, QThreadPool& pool,
                                           QObject* parent)
    : QObject(parent), network_(network), cache_(cache), pool_(pool) {}

// Cancelling settles a load still under way, so its caller gets an empty answer rather than none.
WebsitePreviewLoader::~WebsitePreviewLoader() { cancel(); }

QFuture<std::optional<WebsitePreview>> WebsitePreviewLoader::load(const QString& linkText) {
    // finished_ starts out true and is false only while a load runs, so this turns away a call
    // made during one.
    if (!finished_) {  // one load per loader; a second call gets nothing
        Completion<std::optional<WebsitePreview>> refused;
        refused.finish(std::nullopt);
        return refused.future();
    }
    done_ = {};
    finished_ = false;
    const QFuture<std::optional<WebsitePreview>> future = done_.future();
    const auto permits = [this](const QString& host) { return network_.permitsHost(host); };
    const std::optional<QUrl> url = HostPolicy::previewUrl(linkText, permits);
    if (!url) {
        finish(std::nullopt);
        return future;
    }
    if (const auto cached = cache_.lookup(url->toString(QUrl::FullyEncoded))) {
        // A hit bypasses finish(), which would give nothing for a cancelled loader, compare a
        // generation not yet noted, and store the entry again.
        finished_ = true;
        done_.finish(*cached);
        return future;
    }
    if (cancelled_) {  // cancelled before it began: no request at all
        finish(std::nullopt);
        return future;
    }
    text_ = linkText;
    url_ = *url;
    // Noted before the first request, so stale() can notice a change during any later step.
    generation_ = cache_.cacheGeneration();
    metadataDeadline_ = QDeadlineTimer(network_.timeouts().pageMetadata);
    // A page cut at the cap can still be parsed for its metadata, so it is truncated, while the
    // picture fetches fail on overflow.
    fetch(url_, maxHtmlBytes, BoundedFetch::Overflow::truncate, metadataDeadline_)
        .then(this, [this](BoundedFetch::Result page) { afterPage(std::move(page)); });
    return future;
}

void WebsitePreviewLoader::cancel() {
    // Must come before finish(), which reads it through stale(). The parse has its own atomic flag
    // because it looks from a pool thread.
    cancelled_ = true;
    stopParse_->store(true);
    if (inFlight_.isValid()) cancelIfRunning(inFlight_);
    // A cancelled fetch runs no continuation, so the load ends here.
    finish(std::nullopt);
}

bool WebsitePreviewLoader::stale() const { return cancelled_ || generation_ != cache_.cacheGeneration(); }

QFuture<BoundedFetch::Result> WebsitePreviewLoader::fetch(const QUrl& url, qint64 maxBytes,
                                                          BoundedFetch::Overflow overflow, QDeadlineTimer deadline) {
    inFlight_ = BoundedFetch::get(network_, {url, maxBytes, overflow, deadline});
    return inFlight_;
}

void WebsitePreviewLoader::afterPage(BoundedFetch::Result page) {
    if (stale()) return finish(std::nullopt);
    if (!page.body) return videoFallback(std::nullopt);
    // The parse shares the page's time-out and ends when the loader is cancelled, so a page
    // built to be slow to read never holds the pool past either.
    runOnPool(
        pool_, this,
        [html = *page.body, url = url_, stop = stopParse_, deadline = metadataDeadline_] {
            // Works on copies and the shared flag, never on the loader, which may be gone while
            // this runs.
            return PageMetadata::parse(html, url, [&] { return stop->load() || deadline.hasExpired(); });
        },
        [this](std::optional<PageMetadata> parsed) {
            if (stale()) return finish(std::nullopt);
            if (!parsed) return videoFallback(std::nullopt);  // out of time: as if the page never came
            const PageMetadata& meta = *parsed;
            const QString title = meta.title.value_or(url_.host(QUrl::FullyDecoded));
            const auto permits = [this](const QString& host) { return network_.permitsHost(host); };
            // The picture's host answers to the same rules as the page's.
            if (!meta.image || !HostPolicy::allowsUrl(*meta.image, HostPolicy::UserInfo::refused, permits)) {
                return videoFallback(WebsitePreview{title, std::nullopt});
            }
            fetch(*meta.image, maxImageBytes, BoundedFetch::Overflow::fail, metadataDeadline_)
                .then(this, [this, title](BoundedFetch::Result image) { afterImage(title, std::move(image)); });
        });
}

void WebsitePreviewLoader::afterImage(std::optional<QString> title, BoundedFetch::Result image) {
    if (stale()) return finish(std::nullopt);
    WebsitePreview preview{title.value_or(QString()), std::nullopt};
    // A failed or empty picture is no error: the title goes on alone, and a video thumbnail may
    // still complete it.
    if (image.body && !image.body->isEmpty()) preview.imageData = *image.body;
    videoFallback(preview);
}

void WebsitePreviewLoader::videoFallback(std::optional<WebsitePreview> result) {
    // A result that has its picture needs no thumbnail. Without a video link the result goes out
    // as it is: a title alone, or nothing if the page failed.
    if ((result && result->imageData) || stale()) return finish(std::move(result));
    const std::optional<std::string> thumbnail = VideoLink::thumbnailURL(text_.toStdString());
    if (!thumbnail) return finish(std::move(result));
    const QUrl url(QString::fromStdString(*thumbnail), QUrl::StrictMode);
    // A fresh deadline, since the page may have used up the metadata time-out before getting here.
    fetch(url, maxThumbnailBytes, BoundedFetch::Overflow::fail, QDeadlineTimer(network_.timeouts().videoThumbnail))
        .then(this, [this, result](BoundedFetch::Result fetched) {
            using Failure = BoundedFetch::Failure;
            // A body cut off at the cap (or a cancelled read) ends the whole load with nothing.
            if (fetched.failure == Failure::tooLarge || fetched.failure == Failure::cancelled || stale()) {
                return finish(std::nullopt);
            }
            if (!fetched.body) return finish(result);
            // Decoded only to learn whether it can be; the preview carries the fetched bytes, not
            // the decoded image.
            runOnPool(pool_, this, [bytes = *fetched.body] { return !PictureDecoder::read(bytes).image.isNull(); },
                      [this, result, bytes = *fetched.body](bool decodes) {
                    if (!decodes) return finish(result);
                    finish(WebsitePreview{result ? result->title : QStringLiteral("YouTube video"), bytes});
                });
        });
}

void WebsitePreviewLoader::finish(std::optional<WebsitePreview> result) {
    // Makes a second ending harmless, such as a cancel after the load is over or a parse that
    // returns after a cancel.
    if (finished_) return;
    finished_ = true;
    // Checked once more at the very end, which also covers the thumbnail's decode, as that step
    // has no check of its own.
    if (stale()) {
        done_.finish(std::nullopt);
        return;
    }
    if (result) {
        // At 50 entries the whole cache is emptied instead of one entry being dropped. The store
        // also passes the generation the load began under.
        if (cache_.size() >= cacheLimit) cache_.removeAll();
        cache_.store(url_.toString(QUrl::FullyEncoded), *result, generation_);
    }
    done_.finish(std::move(result));
}

}  // namespace tovra
