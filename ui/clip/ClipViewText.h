#pragma once
#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "core/Clip.h"
#include "core/Types.h"

namespace tovra {

// The texts and small decisions the clip views show, kept apart from the widgets so they
// can be checked by tables. Pure; any thread.
namespace ClipViewText {

enum class KindGroup { picture, color, text };
KindGroup groupOf(ClipKind kind);

// A byte count as the file-size style writes it: below 1,024 in bytes ("1,023 bytes",
// "1 byte"), otherwise in KB, MB or GB (decimal units): "1 KB", "1.5 MB".
QString byteCount(std::int64_t bytes);

// "Dec 13, 2026, 4:40 PM": the abbreviated date and the short time in the current locale
// and time zone (ICU's defaults, as the relative times).
QString capturedText(Timestamp capturedAt);

// One row of the inspector's information list.
struct InfoRow {
    QString label;
    QString value;
    bool operator==(const InfoRow&) const = default;
};
// "Type", "URL" (links), "Title" (with a loaded preview), "Copied", "Size" (1 byte or more).
std::vector<InfoRow> informationRows(const Clip& clip, const std::optional<QString>& websiteTitle);

// The Quick Look footer's texts after the badge: source (or kind label), then age, then the
// size when there is one; the views join them with "·".
QStringList footerParts(const Clip& clip, Timestamp now);

// A link card's host: the preview read as a URL (for a masked preview, the host the clip
// carries), its host with one leading "www." removed; "Website" when there is none.
QString cardHost(const Clip& clip);
// The inspector's link title without a preview: the host of the preview, else "Saved link".
QString inspectorLinkTitle(const QString& preview);

// The swatch label's colour: black when 0.299 R + 0.587 G + 0.114 B (8-bit components
// over 255) is above 0.6, else white.
QColor swatchLabelColor(const QColor& color);

// The link preview button's text in the inspector and on a card.
QString inspectorPreviewButton(bool loading, bool failed);
QString cardPreviewButton(bool loading, bool failed);

}  // namespace ClipViewText
}  // namespace tovra
