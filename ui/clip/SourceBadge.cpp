/*
 * Paints the picture of the application a clip came from and words its tooltip. The widget keeps
 * one clip; each paint converts the clip's source fields to Qt strings and hands them down to the
 * painter that asks the icon cache. An icon that arrives later only triggers a repaint, and that
 * repaint asks the cache again.
 */
#include "ui/clip/SourceBadge.h"

#include <QPainter>

#include "ui/chrome/ClipFormat.h"
#include "ui/chrome/SourceIconPaint.h"
#include "ui/chrome/ViewText.h"
#include "ui/clip/AppIconCache.h"

namespace tovra {
namespace {

std::optional<QString> qtext(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return QString::fromStdString(*text);
}

}  // namespace

void SourceAppIcon::paint(QPainter& painter, const QRectF& square, AppIconCache& icons,
                          const std::optional<QString>& bundleID, const std::optional<QString>& name,
                          const QString& fallback) {
    // The program's own clips show the brand mark without asking the cache.
    const std::optional<QImage> icon =
        SourceIconPaint::isOwn(bundleID) ? std::nullopt : icons.icon(bundleID, name);
    // The pointer refers to the local optional above, so it is valid only during this call.
    SourceIconPaint::paint(painter, square, bundleID, icon ? &*icon : nullptr, fallback);
}

QString SourceAppIcon::label(const std::optional<QString>& name) {
    return name ? *name : QStringLiteral("Source app unavailable");
}

QString SourceAppIcon::identifiedLabel(const std::optional<QString>& name, const std::optional<QString>& bundleID) {
    // An empty ID counts as a missing one, so no bare "App ID: " line appears.
    if (!bundleID || bundleID->isEmpty()) return label(name);
    return label(name) + QStringLiteral("\nApp ID: ") + *bundleID;
}

void SourceBadge::paint(QPainter& painter, const QRectF& square, AppIconCache& icons, const Clip& clip) {
    SourceAppIcon::paint(painter, square, icons, qtext(clip.sourceBundleID), qtext(clip.sourceAppName),
                         symbolName(clip.kind));
}

SourceBadgeWidget::SourceBadgeWidget(AppIconCache& icons, int size, QWidget* parent)
    : QWidget(parent), icons_(icons) {
    setFixedSize(size, size);
    // The signal's arguments are ignored: an icon found for another application repaints this
    // badge too.
    connect(&icons_, &AppIconCache::iconFound, this, qOverload<>(&QWidget::update));
}

void SourceBadgeWidget::setClip(const Clip& clip) {
    // Only its source and kind are drawn: the text stays with the views that show it.
    clip_ = clip.with(std::string());
    const QString label = SourceAppIcon::label(qtext(clip.sourceAppName));
    setToolTip(plainToolTip(label));
    setAccessibleName(label);
    update();
}

void SourceBadgeWidget::clear() {
    clip_.reset();
    // The tooltip and accessible name go with the clip, or an empty badge would still announce the
    // old source.
    setToolTip(QString());
    setAccessibleName(QString());
    update();
}

void SourceBadgeWidget::paintEvent(QPaintEvent*) {
    if (!clip_) return;
    QPainter painter(this);
    SourceBadge::paint(painter, QRectF(rect()), icons_, *clip_);
}

}  // namespace tovra
