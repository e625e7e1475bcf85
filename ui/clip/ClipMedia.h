#pragma once
#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <deque>
#include <memory>
#include <optional>

#include "core/Clip.h"
#include "ui/clip/IconTheme.h"

namespace tovra {

class ClipboardController;

// A clip's picture: its stored bytes when they are an image, else the file its text names
// with a "file" URL: the file itself, else its freedesktop cached thumbnail (read only), else
// its type's icon. Every picture is decoded at the size it is drawn: at most `size` × 2 pixels
// on its longer side (a smaller one at its own size), or just covering `cover`. Decoding runs
// on `pool`; results come back on the main thread. Nothing while the vault is locked.
class ClipMedia final : public QObject {
    Q_OBJECT
public:
    // `thumbnailCache`: the freedesktop thumbnail folder ($XDG_CACHE_HOME/thumbnails).
    ClipMedia(ClipboardController& controller, QThreadPool& pool, IconTheme theme, QString thumbnailCache,
              QObject* parent = nullptr);

    // What a clip's picture came to.
    struct Picture {
        std::optional<QImage> image;
        // The stored bytes are a picture that could not be decoded (not a file that is gone).
        bool undecodable = false;
    };

    // Who still wants a picture: once every owner of the token has let it go (the row scrolled
    // away, another clip was selected), the picture is neither read nor decoded, and comes to
    // nothing. No token: always wanted.
    using Wanted = std::optional<std::weak_ptr<const void>>;
    // At most this many pictures are read and decoded at once; the others wait in turn, so a
    // list scrolled past a hundred photos holds a few payloads in memory, not a hundred.
    static constexpr int picturesAtOnce = 3;

    QFuture<Picture> picture(const Clip& clip, int size, QSize cover = {}, Wanted wanted = std::nullopt);
    QFuture<std::optional<QImage>> image(const Clip& clip, int size, Wanted wanted = std::nullopt);
    // The same picture made no larger than needed to cover `cover` (on the pool): scaled
    // down to cover it, and what overflows it cut off around the centre. For views that
    // only ever draw it that small, filling their area (a thumbnail, a card's preview).
    QFuture<std::optional<QImage>> image(const Clip& clip, int size, QSize cover, Wanted wanted = std::nullopt);
    // `picture` scaled down (never up) until it just covers `cover`, cropped to it around
    // the centre; unchanged when it is smaller than `cover` either way. Any thread.
    static QImage covering(const QImage& picture, QSize cover);
    // Encoded picture bytes decoded just large enough to cover `cover` and cropped to it; a
    // null image when they are no picture (or claim an unreasonable size). Any thread.
    static QImage decodeCovering(const QByteArray& bytes, QSize cover);

    // The decoding step alone (any thread): bytes to a picture, as described above.
    Picture decode(const QByteArray& bytes, int size, QSize cover = {}) const;
    static QString defaultThumbnailCache();
    // Tells the trace whether `view` ("thumbnail", "card", "inspector", "quicklook") shows the
    // picture of clip `id`: "state picture <view>-<id> shown|missing".
    static void tracePicture(const QString& view, qint64 id, bool shown);

private:
    struct Request;
    static bool unwanted(const Wanted& wanted) { return wanted && wanted->expired(); }
    // Starts waiting requests while fewer than picturesAtOnce run, passing over unwanted ones.
    void startWaiting();
    void start(Request request);
    std::optional<QImage> filePicture(const QString& path, int pixels) const;

    ClipboardController& controller_;
    QThreadPool& pool_;
    IconTheme theme_;
    QString thumbnailCache_;
    std::deque<std::shared_ptr<Request>> waiting_;
    int running_ = 0;
};

}  // namespace tovra
