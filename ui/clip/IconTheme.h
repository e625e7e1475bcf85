#pragma once
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

namespace tovra {

// Finds and renders named icons from the freedesktop icon theme folders without QIcon, so
// it can run on worker threads: the given theme first, then "hicolor", then the pixmaps
// folder. Immutable after construction; any thread.
class IconTheme {
public:
    // `dataDirs`: the XDG data folders to search ($XDG_DATA_HOME then $XDG_DATA_DIRS).
    IconTheme(QString themeName, QStringList dataDirs);
    // From the environment; the theme name is read on the calling (main) thread.
    static IconTheme fromEnvironment(const QString& themeName);

    // `name` is an icon name (context "apps" or "mimetypes") or an absolute file path.
    // The picture is rendered at about `pixels` square; nothing when no file is found.
    std::optional<QImage> render(const QString& name, int pixels) const;
    // The file that would be used.
    std::optional<QString> find(const QString& name, int pixels) const;

    const QStringList& dataDirs() const { return dataDirs_; }

private:
    QString themeName_;
    QStringList dataDirs_;
};

// Renders an image file (raster or SVG) at about `pixels` square, keeping its aspect ratio.
std::optional<QImage> renderIconFile(const QString& path, int pixels);

}  // namespace tovra
