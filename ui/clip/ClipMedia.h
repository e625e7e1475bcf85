#pragma once
#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <optional>

#include "core/Clip.h"
#include "ui/clip/IconTheme.h"

namespace tovra {

class ClipboardController;

// A clip's picture: its stored bytes when they are an image (at their own size), else the
// file its text names with a "file" URL: the file itself decoded at `size` × 2 pixels, else
// its freedesktop cached thumbnail (read only), else its type's icon. Decoding runs on
// `pool`; results come back on the main thread. Nothing while the vault is locked.
class ClipMedia final : public QObject {
    Q_OBJECT
public:
    // `thumbnailCache`: the freedesktop thumbnail folder ($XDG_CACHE_HOME/thumbnails).
    ClipMedia(ClipboardController& controller, QThreadPool& pool, IconTheme theme, QString thumbnailCache,
              QObject* parent = nullptr);

    QFuture<std::optional<QImage>> image(const Clip& clip, int size);
    // The same picture, made no larger than needed to fill `displayPixels` square (on the
    // pool): for views that only ever draw it that small.
    QFuture<std::optional<QImage>> image(const Clip& clip, int size, int displayPixels);

    // The decoding step alone (any thread): bytes to a picture, as described above.
    std::optional<QImage> decode(const QByteArray& bytes, int size) const;
    static QString defaultThumbnailCache();

private:
    std::optional<QImage> filePicture(const QString& path, int pixels) const;

    ClipboardController& controller_;
    QThreadPool& pool_;
    IconTheme theme_;
    QString thumbnailCache_;
};

}  // namespace tovra
