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

std::optional<QImage> readImage(QImageReader& reader, int pixels) {
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && qint64(full.width()) * full.height() > maxDecodedPixels) return std::nullopt;
    if (pixels > 0 && full.isValid() && (full.width() > pixels || full.height() > pixels)) {
        reader.setScaledSize(full.scaled(pixels, pixels, Qt::KeepAspectRatio));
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

QFuture<std::optional<QImage>> ClipMedia::image(const Clip& clip, int size) { return image(clip, size, 0); }

QFuture<std::optional<QImage>> ClipMedia::image(const Clip& clip, int size, int displayPixels) {
    Completion<std::optional<QImage>> done;
    // The bytes are taken over and decoded on the pool (even copying a large payload is work
    // the main thread should not do); the answer is applied on the main thread only while
    // the vault is still open.
    controller_.loadData(clip)
        .then(&pool_,
              [this, size, displayPixels](const std::optional<Bytes>& bytes) -> std::optional<QImage> {
                  if (!bytes) return std::nullopt;
                  const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes->data()),
                                                                  static_cast<qsizetype>(bytes->size()));
                  std::optional<QImage> picture = decode(data, size);
                  if (picture && displayPixels > 0 &&
                      (picture->width() > displayPixels || picture->height() > displayPixels)) {
                      picture = picture->scaled(displayPixels, displayPixels, Qt::KeepAspectRatioByExpanding,
                                                Qt::SmoothTransformation);
                  }
                  return picture;
              })
        .then(this, [this, done](std::optional<QImage> picture) {
            done.finish(controller_.isUnlocked() ? std::move(picture) : std::nullopt);
        });
    return done.future();
}

std::optional<QImage> ClipMedia::decode(const QByteArray& bytes, int size) const {
    {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // The stored picture comes back at its own size.
        if (reader.canRead()) {
            if (auto picture = readImage(reader, 0)) return picture;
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
