#pragma once
#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace tovra {

// How a source application is pictured wherever one is shown (badges, the toast): the brand
// mark for the program's own bundle identifier, else the application's icon fitted into the
// square with its aspect ratio kept, else `fallback` as a symbol at 0.65 × the side in the
// accent colour.
namespace SourceIconPaint {
inline constexpr const char* ownBundleID = "app.tovra";
bool isOwn(const std::optional<QString>& bundleID);
// `icon`: the application's icon, or null when none was found.
void paint(QPainter& painter, const QRectF& square, const std::optional<QString>& bundleID, const QImage* icon,
           const QString& fallback);
}  // namespace SourceIconPaint

}  // namespace tovra
