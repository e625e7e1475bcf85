/*
 * Looks an icon name up in the theme folders and draws the file it finds into a QImage. The search
 * goes through a fixed order of folders and stops at the first usable file; the requested size
 * plays no part until the file is rendered. SVG files are drawn at the target size, other formats
 * are decoded and only ever shrunk. A name that matches nothing, or a file that does not decode,
 * gives nullopt.
 */
#include "ui/clip/IconTheme.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QStandardPaths>
#include <QSvgRenderer>

namespace tovra {
namespace {

// Compared with the size on disk, before a decoder opens the file; exactly 8388608 bytes still
// passes.
constexpr qint64 maxIconFileBytes = 8 * 1024 * 1024;

// The order is the preference: vector files first, then mostly larger before smaller, so a raster
// icon is more often shrunk than left too small.
const QStringList& sizeFolders() {
    static const QStringList sizes{QStringLiteral("scalable"), QStringLiteral("256x256"), QStringLiteral("512x512"),
                                   QStringLiteral("128x128"),  QStringLiteral("96x96"),   QStringLiteral("64x64"),
                                   QStringLiteral("48x48"),    QStringLiteral("32x32"),   QStringLiteral("24x24"),
                                   QStringLiteral("16x16")};
    return sizes;
}

bool usable(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.size() <= maxIconFileBytes;
}

// A name that could climb out of the icon folders is not an icon name.
bool isPlainName(const QString& name) {
    return !name.isEmpty() && !name.contains('/') && !name.contains(QStringLiteral("..")) && !name.startsWith('.');
}

}  // namespace

IconTheme::IconTheme(QString themeName, QStringList dataDirs)
    : themeName_(std::move(themeName)), dataDirs_(std::move(dataDirs)) {}

IconTheme IconTheme::fromEnvironment(const QString& themeName) {
    return IconTheme(themeName, QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation));
}

std::optional<QString> IconTheme::find(const QString& name, int) const {
    if (QDir::isAbsolutePath(name)) {
        if (usable(name)) return name;
        return std::nullopt;
    }
    if (!isPlainName(name)) return std::nullopt;
    QStringList themes;
    // The theme name becomes part of a path too, so it passes the same test as an icon name;
    // "hicolor" is left out here so that it is not searched twice.
    if (isPlainName(themeName_) && themeName_ != QLatin1String("hicolor")) themes << themeName_;
    themes << QStringLiteral("hicolor");
    static const QStringList contexts{QStringLiteral("apps"), QStringLiteral("mimetypes")};
    static const QStringList extensions{QStringLiteral(".svg"), QStringLiteral(".png")};
    // The theme outranks the folder and the size: a 16x16 icon in the given theme wins over a
    // scalable one in "hicolor".
    for (const QString& theme : themes) {
        for (const QString& base : dataDirs_) {
            const QString themeDir = base + QStringLiteral("/icons/") + theme;
            // Saves up to 80 file checks for an absent theme: 10 sizes, 2 contexts, 2 extensions,
            // 2 layouts.
            if (!QFileInfo(themeDir).isDir()) continue;
            for (const QString& size : sizeFolders()) {
                for (const QString& context : contexts) {
                    for (const QString& extension : extensions) {
                        // Themes lay folders out as <size>/<context> or <context>/<size>.
                        for (const QString& candidate : {themeDir + '/' + size + '/' + context + '/' + name + extension,
                                                         themeDir + '/' + context + '/' + size + '/' + name + extension}) {
                            if (usable(candidate)) return candidate;
                        }
                    }
                }
            }
        }
    }
    for (const QString& base : dataDirs_) {
        for (const QString& extension : extensions) {
            const QString candidate = base + QStringLiteral("/pixmaps/") + name + extension;
            if (usable(candidate)) return candidate;
        }
    }
    return std::nullopt;
}

std::optional<QImage> IconTheme::render(const QString& name, int pixels) const {
    const std::optional<QString> path = find(name, pixels);
    if (!path) return std::nullopt;
    return renderIconFile(*path, pixels);
}

std::optional<QImage> renderIconFile(const QString& path, int pixels) {
    // Checked again because callers can pass a path that did not come from find.
    if (!usable(path)) return std::nullopt;
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive) ||
        path.endsWith(QStringLiteral(".svgz"), Qt::CaseInsensitive)) {
        QSvgRenderer svg(path);
        if (!svg.isValid()) return std::nullopt;
        QSize size = svg.defaultSize();
        if (size.isEmpty()) size = QSize(pixels, pixels);
        // Scales up as well as down: a 200x100 drawing at 64 pixels becomes 64x32.
        size.scale(pixels, pixels, Qt::KeepAspectRatio);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
        // The painter must release the image before the return; its destructor would run only
        // afterwards.
        painter.end();
        return image;
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // A 512x256 picture at 64 pixels is decoded to 64x32, while a 32x32 one keeps its size. When
    // the size cannot be read beforehand, the picture is decoded in full.
    if (full.isValid() && (full.width() > pixels || full.height() > pixels)) {
        reader.setScaledSize(full.scaled(pixels, pixels, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

}  // namespace tovra
