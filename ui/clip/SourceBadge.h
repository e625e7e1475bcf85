#pragma once
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

#include "core/Clip.h"
#include "ui/chrome/SourceIconPaint.h"

class QPainter;

namespace tovra {

class AppIconCache;

// A source application's picture: the brand mark for the program's own clips ("app.tovra"),
// else the application's icon from the cache, else `fallback` as a symbol at 0.65 × the side
// in the accent colour. Painted into a square; main thread.
namespace SourceAppIcon {
inline constexpr const char* ownBundleID = SourceIconPaint::ownBundleID;
void paint(QPainter& painter, const QRectF& square, AppIconCache& icons, const std::optional<QString>& bundleID,
           const std::optional<QString>& name, const QString& fallback);
// The tooltip and accessible name: the name, or "Source app unavailable" without one.
QString label(const std::optional<QString>& name);
// The label with the application's ID on a second line ("App ID: org.gnome.TextEditor"): the
// text the Privacy tab's excluded apps are written in.
QString identifiedLabel(const std::optional<QString>& name, const std::optional<QString>& bundleID);
}  // namespace SourceAppIcon

// A clip's source: SourceAppIcon with the clip's bundle id and name and its kind's symbol.
namespace SourceBadge {
void paint(QPainter& painter, const QRectF& square, AppIconCache& icons, const Clip& clip);
}  // namespace SourceBadge

// The badge as a widget, size × size, repainting when an icon arrives.
class SourceBadgeWidget final : public QWidget {
    Q_OBJECT
public:
    SourceBadgeWidget(AppIconCache& icons, int size, QWidget* parent = nullptr);
    void setClip(const Clip& clip);
    // Draws nothing until the next clip.
    void clear();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppIconCache& icons_;
    std::optional<Clip> clip_;
};

}  // namespace tovra
