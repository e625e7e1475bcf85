#include "ui/clip/PictureDecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

#include "ui/clip/ScaledPngDecoder.h"

namespace tovra {

QSize PictureDecoder::decodedSize(QSize full, int pixels, QSize cover) {
    if (!full.isValid()) return full;
    if (pixels > 0 && (full.width() > pixels || full.height() > pixels)) {
        return full.scaled(pixels, pixels, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    }
    if (!cover.isEmpty() && full.width() > cover.width() && full.height() > cover.height()) {
        return full.scaled(cover, Qt::KeepAspectRatioByExpanding);
    }
    return full;
}

bool PictureDecoder::readsOtherFiles(QImageReader& reader) {
    const QByteArray format = reader.format();
    if (format == "svgz") return true;
    if (format != "svg") return false;
    QIODevice* device = reader.device();
    if (device == nullptr || device->isSequential()) return true;
    const qint64 at = device->pos();
    const QByteArray svg = device->readAll();
    if (!device->seek(at)) return true;
    // Prefixes are taken as written (an undeclared one is no reason to refuse); entities are
    // expanded as the SVG reader expands them.
    QXmlStreamReader xml(svg);
    xml.setNamespaceProcessing(false);
    const auto localName = [](QStringView qualified) { return qualified.mid(qualified.lastIndexOf(u':') + 1); };
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (localName(xml.qualifiedName()).compare(u"image", Qt::CaseInsensitive) != 0) continue;
        for (const QXmlStreamAttribute& attribute : xml.attributes()) {
            if (localName(attribute.qualifiedName()).compare(u"href", Qt::CaseInsensitive) != 0) continue;
            // Only a picture carried in the SVG itself.
            if (!attribute.value().trimmed().startsWith(u"data:", Qt::CaseInsensitive)) return true;
        }
    }
    // What cannot be read through cannot be vouched for.
    return xml.hasError();
}

PictureDecoder::Result PictureDecoder::read(const QByteArray& bytes, int pixels, QSize cover) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return read(buffer, pixels, cover);
}

PictureDecoder::Result PictureDecoder::read(QIODevice& device, int pixels, QSize cover) {
    const qint64 start = device.pos();
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    Result result;
    result.isPicture = reader.canRead();
    if (!result.isPicture || readsOtherFiles(reader)) return result;
    const QSize full = reader.size();
    const bool png = reader.format() == "png";
    // A PNG whose header cannot be read through is damaged; one claiming too much is refused.
    if (png && !full.isValid()) return result;
    if (full.isValid() && qint64(full.width()) * full.height() > maxPixels) return result;
    // Qt refuses (and warns about) any image over its allocation limit, including the whole
    // picture it reads first when the format cannot decode straight to a smaller size.
    const qint64 limit = qint64(QImageReader::allocationLimit()) << 20;
    auto withinLimit = [limit](QSize size) { return limit <= 0 || qint64(size.width()) * size.height() * 4 <= limit; };
    QSize target = decodedSize(full, pixels, cover);
    if (target.isValid() && !withinLimit(target)) {
        const double scale = std::sqrt(double(limit) / 4 / (double(target.width()) * target.height()));
        target = QSize(std::max(1, int(target.width() * scale)), std::max(1, int(target.height() * scale)));
    }
    // PNGs of every kind are read row by row when they are to be smaller (Qt reads some of
    // them whole before scaling); the other formats by Qt, unless it would read them whole
    // beyond its limit.
    if (png && target != full) {
        if (!device.seek(start)) return result;
        if (std::optional<QImage> scaled = ScaledPngDecoder::decode(device, target, maxPixels))
            result.image = std::move(*scaled);
        return result;
    }
    if (full.isValid() && !withinLimit(full) && !reader.supportsOption(QImageIOHandler::ScaledSize)) return result;
    if (target != full) reader.setScaledSize(target);
    result.image = reader.read();
    return result;
}

}  // namespace tovra
