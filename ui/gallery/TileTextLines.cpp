#include "ui/gallery/TileTextLines.h"

#include <QFontMetrics>
#include <QTextLayout>

namespace tovra {

QStringList tileTextLines(const QString& text, const QFont& font, int width, int maxLines) {
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    int lastStart = 0;
    layout.beginLayout();
    for (int i = 0; i < maxLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        lastStart = line.textStart();
        lines << flat.mid(line.textStart(), line.textLength());
    }
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    if (more && !lines.isEmpty()) {
        // The last line takes the rest of the text, cut by the ellipsis.
        QString rest = flat.mid(lastStart);
        rest.replace(QChar::LineSeparator, QLatin1Char(' '));
        lines.back() = QFontMetrics(font).elidedText(rest.trimmed(), Qt::ElideRight, width);
    }
    for (QString& line : lines) line.remove(QChar::LineSeparator);
    return lines;
}

}  // namespace tovra
