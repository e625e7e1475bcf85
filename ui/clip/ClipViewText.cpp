/*
 * Derives the labels, information rows, link hosts, swatch label colours and preview group that
 * views show from a clip's fields. No function keeps changing state between calls, so they can be
 * called in any order. informationRows and footerParts both write sizes through byteCount and
 * leave out a size below one byte, while dates and ages come from ClipFormat.
 */
#include "ui/clip/ClipViewText.h"

#include <QLocale>
#include <QUrl>

#include <cmath>

#include "controller/LinkHost.h"
#include "ui/chrome/ClipFormat.h"

namespace tovra::ClipViewText {

// The kinds are listed without a default, so a compiler can warn when a new one is missing; the
// last return covers values outside the enum.
KindGroup groupOf(ClipKind kind) {
    switch (kind) {
    case ClipKind::video:
    case ClipKind::image:
    case ClipKind::file:
    case ClipKind::svg:
    case ClipKind::screenshot: return KindGroup::picture;
    case ClipKind::color: return KindGroup::color;
    case ClipKind::text:
    case ClipKind::richText:
    case ClipKind::link:
    case ClipKind::email:
    case ClipKind::code: return KindGroup::text;
    }
    return KindGroup::text;
}

QString byteCount(std::int64_t bytes) {
    // A fixed locale keeps the comma grouping and the decimal point, which the trimming below
    // looks for, independent of the system's settings.
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    // The limit is 1,024 although the units are powers of ten: 1,000 stays "1,000 bytes", and
    // 1,024 is 1.024 KB, shown as "1 KB".
    if (bytes < 1024) {
        return locale.toString(static_cast<qlonglong>(bytes)) + (bytes == 1 ? QStringLiteral(" byte")
                                                                            : QStringLiteral(" bytes"));
    }
    struct Unit {
        double size;
        const char* name;
        int decimals;
    };
    static const Unit units[] = {{1e3, "KB", 0}, {1e6, "MB", 1}, {1e9, "GB", 2}};
    const Unit* unit = &units[0];
    // The units ascend, so the last match is the largest that fits.
    for (const Unit& u : units) {
        if (static_cast<double>(bytes) >= u.size) unit = &u;
    }
    double value = static_cast<double>(bytes) / unit->size;
    // Rounds to the unit's decimals: 1,540,000 bytes are 1.54 MB, scaled to 15.4, rounded to 15
    // and shown as "1.5 MB".
    const double scale = std::pow(10.0, unit->decimals);
    value = std::round(value * scale) / scale;
    // 999,999 bytes round up to the next unit rather than to "1,000 KB".
    if (value >= 1000 && unit != &units[2]) {
        ++unit;
        // Computed from the bytes again, not from the rounded value: 999,999 gives 0.999999 MB,
        // then 1.0, then "1 MB". GB has no next unit, so it runs on to "1,000 GB".
        value = std::round(static_cast<double>(bytes) / unit->size * std::pow(10.0, unit->decimals)) /
                std::pow(10.0, unit->decimals);
    }
    QString number = locale.toString(value, 'f', unit->decimals);
    // Zeros are trimmed only behind a decimal point; without this test "100" would shrink to "1".
    if (number.contains('.')) {
        while (number.endsWith('0')) number.chop(1);
        if (number.endsWith('.')) number.chop(1);
    }
    return number + ' ' + QLatin1String(unit->name);
}

QString capturedText(Timestamp capturedAt) { return ClipFormat::dateAndTime(capturedAt); }

std::vector<InfoRow> informationRows(const Clip& clip, const std::optional<QString>& websiteTitle) {
    std::vector<InfoRow> rows;
    rows.push_back({QStringLiteral("Type"), kindLabel(clip)});
    if (clip.kind == ClipKind::link) rows.push_back({QStringLiteral("URL"), QString::fromStdString(clip.preview)});
    if (websiteTitle) rows.push_back({QStringLiteral("Title"), *websiteTitle});
    rows.push_back({QStringLiteral("Copied"), capturedText(clip.capturedAt)});
    if (clip.byteSize >= 1) rows.push_back({QStringLiteral("Size"), byteCount(clip.byteSize)});
    return rows;
}

QStringList footerParts(const Clip& clip, Timestamp now) {
    QStringList parts;
    parts << (clip.sourceAppName ? QString::fromStdString(*clip.sourceAppName) : kindLabel(clip));
    parts << ClipFormat::relativeTime(clip.capturedAt, now);
    if (clip.byteSize >= 1) parts << byteCount(clip.byteSize);
    return parts;
}

QString cardHost(const Clip& clip) {
    // A masked preview is no URL to read a host from: the clip carries the URL's own.
    QString host = !clip.containedSecret ? linkHost(QString::fromStdString(clip.preview))
                   : clip.linkHost       ? QString::fromStdString(*clip.linkHost)
                                         : QString();
    // Reached both when the preview yields no host and when a masked clip carries none.
    if (host.isEmpty()) return QStringLiteral("Website");
    // Only a leading one: "awww.example.com" keeps its name.
    if (host.startsWith(QStringLiteral("www."))) host.remove(0, 4);
    return host;
}

QString inspectorLinkTitle(const QString& preview) {
    const QUrl url(preview);
    const QString host = url.isValid() ? url.host() : QString();
    return host.isEmpty() ? QStringLiteral("Saved link") : host;
}

QColor swatchLabelColor(const QColor& color) {
    const QColor srgb = color.toRgb();
    // On the 8-bit components, so a grey like #999999 (0.6 exactly) is not above the line.
    const int weighted = 299 * srgb.red() + 587 * srgb.green() + 114 * srgb.blue();
    return weighted > 600 * 255 ? QColor(Qt::black) : QColor(Qt::white);
}

QString inspectorPreviewButton(bool loading, bool failed) {
    // Loading is tested first, so a retry under way shows as loading even if the earlier failure
    // is still set.
    if (loading) return QStringLiteral("Loading preview\u2026");
    if (failed) return QStringLiteral("Retry preview");
    return QStringLiteral("Load website preview");
}

QString cardPreviewButton(bool loading, bool failed) {
    if (loading) return QStringLiteral("Loading\u2026");
    if (failed) return QStringLiteral("Try preview again");
    return QStringLiteral("Load preview");
}

}  // namespace tovra::ClipViewText
