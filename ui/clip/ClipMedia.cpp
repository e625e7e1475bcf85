#include "ui/clip/ClipMedia.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include "controller/Async.h"
#include "controller/ClipboardController.h"

namespace tovra {
namespace {

// Pictures bigger than this are not decoded (a hostile file could claim a huge size).
constexpr qint64 maxDecodedPixels = 64LL * 1024 * 1024;

// `pixels`: the longest side wanted (0: any); `cover`: the size the picture only has to cover
// (empty: any). A large picture is decoded straight at the smaller size where the format can.
std::optional<QImage> readImage(QImageReader& reader, int pixels, QSize cover = {}) {
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && qint64(full.width()) * full.height() > maxDecodedPixels) return std::nullopt;
    if (pixels > 0 && full.isValid() && (full.width() > pixels || full.height() > pixels)) {
        reader.setScaledSize(full.scaled(pixels, pixels, Qt::KeepAspectRatio));
    } else if (!cover.isEmpty() && full.isValid() && full.width() > cover.width() && full.height() > cover.height()) {
        reader.setScaledSize(full.scaled(cover, Qt::KeepAspectRatioByExpanding));
    }
    QImage image = reader.read();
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

QFuture<std::optional<QImage>> ClipMedia::image(const Clip& clip, int size) { return image(clip, size, QSize()); }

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
    QImageReader reader(&buffer);
    const std::optional<QImage> picture = readImage(reader, 0, cover);
    return picture ? covering(*picture, cover) : QImage();
}

QFuture<std::optional<QImage>> ClipMedia::image(const Clip& clip, int size, QSize cover) {
    Completion<std::optional<QImage>> done;
    // The bytes are taken over and decoded on the pool (even copying a large payload is work
    // the main thread should not do); the answer is applied on the main thread only while
    // the vault is still open.
    controller_.loadData(clip)
        .then(&pool_,
              [this, size, cover](const std::optional<Bytes>& bytes) -> std::optional<QImage> {
                  if (!bytes) return std::nullopt;
                  const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes->data()),
                                                                  static_cast<qsizetype>(bytes->size()));
                  std::optional<QImage> picture = decode(data, size, cover);
                  if (picture) *picture = covering(*picture, cover);
                  return picture;
              })
        .then(this, [this, done](std::optional<QImage> picture) {
            done.finish(controller_.isUnlocked() ? std::move(picture) : std::nullopt);
        });
    return done.future();
}

std::optional<QImage> ClipMedia::decode(const QByteArray& bytes, int size, QSize cover) const {
    {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // The stored picture comes back at its own size, unless the caller only covers less.
        if (reader.canRead()) {
            if (auto picture = readImage(reader, 0, cover)) return picture;
        }
    }
    const QString text = QString::fromUtf8(bytes).trimmed();
    if (text.isEmpty() || text.contains(QChar::ReplacementCharacter)) return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("file")) return std::nullopt;
    const QString path = url.toLocalFile();
    if (path.isEmpty() || !QFileInfo::exists(path)) return std::nullopt;
    return filePicture(path, size * 2);
}

std::optional<QImage> ClipMedia::filePicture(const QString& path, int pixels) const {
    const QFileInfo info(path);
    if (info.isFile()) {
        QImageReader reader(path);
        if (reader.canRead()) {
            if (auto picture = readImage(reader, pixels)) return picture;
        }
    }
    // The desktop's own thumbnails, never generated here.
    const QByteArray uri = QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded();
    const QString hashed = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
                           QStringLiteral(".png");
    for (const char* folder : {"xx-large", "x-large", "large", "normal"}) {
        const QString candidate = thumbnailCache_ + '/' + QLatin1String(folder) + '/' + hashed;
        if (!QFileInfo(candidate).isFile()) continue;
        QImageReader reader(candidate);
        if (auto picture = readImage(reader, pixels)) return picture;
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
