#pragma once
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

class QPainter;

namespace tovra {

// The program's symbols by name ("star.fill", "doc.on.clipboard", …), drawn in one tint.
// Most are icons of the bootstrap-icons set embedded at build time; the few the set lacks
// ("star.slash", "app.dashed") are drawn here. Main thread (pixmaps are cached).
class SymbolIcon {
public:
    // Every symbol name the surfaces use. A surface that starts using a new name adds it
    // here and maps it in symbols.map (or draws it).
    static const QStringList& knownNames();

    // Whether `name` can be drawn.
    static bool contains(const QString& name);
    // The embedded SVG resource of a mapped symbol; absent for drawn and unknown names.
    static std::optional<QString> svgResource(const QString& name);

    // The symbol fitted into size × size (aspect kept, centred), every opaque pixel in
    // `tint`. An unknown name gives a transparent pixmap of that size.
    static QPixmap pixmap(const QString& name, int size, const QColor& tint, qreal devicePixelRatio = 1.0);
    static QIcon icon(const QString& name, const QColor& tint, int size = 16);
    // Draws the symbol into `rect` (fitted and centred).
    static void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& tint);
};

}  // namespace tovra
