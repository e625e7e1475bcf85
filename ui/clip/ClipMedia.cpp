#include "ui/clip/ClipMedia.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QMimeDatabase>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include "controller/Async.h"
#include "controller/ClipboardController.h"
#include "ui/chrome/TraceLines.h"
#include "ui/clip/PictureDecoder.h"

namespace tovra {
namespace {

// A picture in a file, decoded as drawn; absent when it is none.
std::optional<QImage> readFile(const QString& path, int pixels) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QImage image = PictureDecoder::read(file, pixels).image;
    if (image.isNull()) return std::nullopt;
    return image;
}

}  // namespace

ClipMedia::ClipMedia(ClipboardController& controller, QThreadPool& pool, IconTheme theme, QString thumbnailCache,
                     QObject* parent)
    : QObject(parent),
      controller_(controller),
      pool_(pool),
      theme_(std::move(theme)),
      thumbnailCache_(std::move(thumbnailCache)) {}

QString ClipMedia::defaultThumbnailCache() {
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache)) cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/thumbnails");
}

void ClipMedia::tracePicture(const QString& view, qint64 id, bool shown) {
    TraceLines::state(QStringLiteral("picture"), view + QLatin1Char('-') + QString::number(id),
                      shown ? QStringLiteral("shown") : QStringLiteral("missing"));
}

QFuture<std::optional<QImage>> ClipMedia::image(const Clip& clip, int size, Wanted wanted) {
    return image(clip, size, QSize(), std::move(wanted));
}

QImage ClipMedia::covering(const QImage& picture, QSize cover) {
    if (cover.isEmpty() || picture.isNull()) return picture;
    QImage result = picture;
    if (picture.width() > cover.width() && picture.height() > cover.height()) {
        result = picture.scaled(cover, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    }
    // What overflows is never drawn: the view fills its area and cuts the rest around the centre.
    const QSize kept = result.size().boundedTo(cover);
    if (kept == result.size()) return result;
    QRect crop(QPoint(), kept);
    crop.moveCenter(result.rect().center());
    return result.copy(crop);
}

QImage ClipMedia::decodeCovering(const QByteArray& bytes, QSize cover) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return covering(PictureDecoder::read(buffer, 0, cover).image, cover);
}

QFuture<std::optional<QImage>> ClipMedia::image(const Clip& clip, int size, QSize cover, Wanted wanted) {
    Completion<std::optional<QImage>> done;
    picture(clip, size, cover, std::move(wanted)).then(this, [done](Picture picture) { done.finish(std::move(picture.image)); });
    return done.future();
}

struct ClipMedia::Request {
    Clip clip;
    int size = 0;
    QSize cover;
    Wanted wanted;
    Completion<Picture> done;
};

QFuture<ClipMedia::Picture> ClipMedia::picture(const Clip& clip, int size, QSize cover, Wanted wanted) {
    auto request = std::make_shared<Request>(Request{clip, size, cover, std::move(wanted), {}});
    QFuture<Picture> answer = request->done.future();
    waiting_.push_back(std::move(request));
    startWaiting();
    return answer;
}

void ClipMedia::startWaiting() {
    while (running_ < picturesAtOnce && !waiting_.empty()) {
        std::shared_ptr<Request> request = std::move(waiting_.front());
        waiting_.pop_front();
        // Nothing is read of a locked vault, and nothing waits for its turn to learn that.
        if (unwanted(request->wanted) || !controller_.isUnlocked()) {
            request->done.finish(Picture{});
            continue;
        }
        start(std::move(*request));
    }
}

void ClipMedia::start(Request request) {
    ++running_;
    // The bytes are read and decoded on the pool (even copying a large payload is work the
    // main thread should not do); the answer is applied on the main thread only while the
    // vault is still open. Each step is watched, not continued: a continuation attached while
    // the work before it ends on a pool thread can run twice in Qt 6.4, and a locked vault's
    // read is finished at once, so its decode ends as soon as it starts.
    const Completion<Picture> done = request.done;
    const Wanted wanted = request.wanted;
    const int size = request.size;
    const QSize cover = request.cover;
    whenFinished(
        controller_.loadData(request.clip), this,
        [this, done, wanted, size, cover](QFuture<std::optional<Bytes>> loaded) {
            auto decoded = QtConcurrent::run(&pool_, [this, loaded, wanted, size, cover]() -> Picture {
                if (loaded.isCanceled() || loaded.resultCount() == 0 || unwanted(wanted)) return {};
                // Read where the future keeps it: a copy of a large payload costs as much as its decode.
                const std::optional<Bytes>& bytes = *loaded.constBegin();
                if (!bytes) return {};
                const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes->data()),
                                                                static_cast<qsizetype>(bytes->size()));
                Picture picture = decode(data, size, cover);
                if (picture.image) *picture.image = covering(*picture.image, cover);
                return picture;
            });
            // Watched with its future, so a decode that failed still gives its turn to the next.
            whenFinished(decoded, this, [this, done](QFuture<Picture> finished) {
                --running_;
                Picture picture;
                if (!finished.isCanceled() && finished.resultCount() > 0 && controller_.isUnlocked()) {
                    picture = finished.takeResult();
                }
                done.finish(std::move(picture));
                startWaiting();
            });
        });
}

ClipMedia::Picture ClipMedia::decode(const QByteArray& bytes, int size, QSize cover) const {
    {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        const PictureDecoder::Result stored = PictureDecoder::read(buffer, cover.isEmpty() ? size * 2 : 0, cover);
        if (!stored.image.isNull()) return {stored.image, false};
        if (stored.isPicture) return {std::nullopt, true};
    }
    const QString text = QString::fromUtf8(bytes).trimmed();
    if (text.isEmpty() || text.contains(QChar::ReplacementCharacter)) return {};
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("file")) return {};
    const QString path = url.toLocalFile();
    if (path.isEmpty() || !QFileInfo::exists(path)) return {};
    return {filePicture(path, size * 2), false};
}

std::optional<QImage> ClipMedia::filePicture(const QString& path, int pixels) const {
    const QFileInfo info(path);
    if (info.isFile()) {
        if (auto picture = readFile(path, pixels)) return picture;
    }
    // The desktop's own thumbnails, never generated here.
    const QByteArray uri = QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded();
    const QString hashed = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
                           QStringLiteral(".png");
    for (const char* folder : {"xx-large", "x-large", "large", "normal"}) {
        const QString candidate = thumbnailCache_ + '/' + QLatin1String(folder) + '/' + hashed;
        if (!QFileInfo(candidate).isFile()) continue;
        if (auto picture = readFile(candidate, pixels)) return picture;
    }
    static const QMimeDatabase mimeTypes;
    const QMimeType type = mimeTypes.mimeTypeForFile(info);
    for (const QString& name : {type.iconName(), type.genericIconName(),
                                info.isDir() ? QStringLiteral("folder") : QStringLiteral("text-x-generic")}) {
        if (name.isEmpty()) continue;
        if (auto icon = theme_.render(name, pixels)) return icon;
    }
    return std::nullopt;
}

}  // namespace tovra
