#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QSize>

class QImageReader;

namespace tovra {

// Decodes pictures at the size they are drawn, never larger: a PNG row by row straight to
// that size (ScaledPngDecoder), a JPEG through Qt's scaled reading; other formats whole, as
// far as Qt's allocation limit allows. So a picture far beyond that limit still shows, in
// memory that does not grow with it, and Qt is never asked for what it would refuse. Any
// thread; never throws.
class PictureDecoder {
public:
    // A picture claiming more pixels than this is not decoded at all (a few seconds of work).
    static constexpr qint64 maxPixels = qint64{256} << 20;

    struct Result {
        QImage image;            // null when nothing could be decoded
        bool isPicture = false;  // the bytes are in a picture format, decoded or not
    };

    // The picture in `device` scaled down (never up) so that its longer side is at most
    // `pixels` (0: any), or, with `cover`, just large enough to cover `cover` (empty: any).
    static Result read(QIODevice& device, int pixels, QSize cover = {});

    // read() over bytes in memory.
    static Result read(const QByteArray& bytes, int pixels = 0, QSize cover = {});

    // The size a picture of `full` pixels is decoded at for read's `pixels` and `cover`.
    static QSize decodedSize(QSize full, int pixels, QSize cover);

    // Whether decoding what `reader` would read could open other files. Qt's SVG reader loads
    // an <image> that names a path from the disk: a clip or a web page's picture could make it
    // read any file, fill memory with large ones, or wait forever on a pipe. Such an SVG (and a
    // compressed one, which cannot be looked into cheaply) is not decoded. The reader's device
    // must allow seeking; it is left where it was.
    static bool readsOtherFiles(QImageReader& reader);
};

}  // namespace tovra
