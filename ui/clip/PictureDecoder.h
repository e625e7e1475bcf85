#pragma once
#include <QIODevice>
#include <QImage>
#include <QSize>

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

    // The size a picture of `full` pixels is decoded at for read's `pixels` and `cover`.
    static QSize decodedSize(QSize full, int pixels, QSize cover);
};

}  // namespace tovra
