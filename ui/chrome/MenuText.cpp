/*
 * Prepares text for menu items: shortened first, then escaped, so doubled ampersands neither count
 * towards the limit nor get split.
 */
#include "ui/chrome/MenuText.h"

#include "ui/chrome/ViewText.h"

namespace tovra::MenuText {

QString literal(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return out;
}

QString name(const QString& text) {
    QString line = oneLineText(text);
    if (line.size() > longestShownName) {
        // One place is kept for the ellipsis: 61 characters become 59 plus "…".
        qsizetype keep = longestShownName - 1;
        if (line.at(keep - 1).isHighSurrogate()) --keep;  // never half a character
        line = line.left(keep) + QChar(0x2026);
    }
    return literal(line);
}

}  // namespace tovra::MenuText
