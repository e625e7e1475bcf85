#include "ui/gallery/TileTextLines.h"

#include <QFontMetrics>
#include <QTextBoundaryFinder>
#include <QTextLayout>

namespace tovra {

namespace {

// Where a line that ends inside a word (one wider than the whole line) had better end: right
// after an "@" it holds of that word ("jane.doe@" / "example.com" rather than
// "jane.doe@example.co" / "m"), else after its last "/", else after its last "."; never so
// early that fewer than three characters stay on the line. -1 when the line ends at a break
// or holds none of them.
int preferredBreak(const QString& text, int start, int end, QTextBoundaryFinder& breaks) {
    if (end >= text.size()) return -1;
    breaks.setPosition(end);
    if (breaks.isAtBoundary()) return -1;
    for (const QChar mark : {QLatin1Char('@'), QLatin1Char('/'), QLatin1Char('.')}) {
        for (int i = end - 1; i >= start + 3; --i) {
            if (text.at(i - 1).isSpace()) break;  // the word began after other words on this line
            if (text.at(i - 1) == mark) return i;
        }
    }
    return -1;
}

}  // namespace

QStringList tileTextLines(const QString& text, const QFont& font, int width, int maxLines) {
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flat, font);
    QTextOption option;
    // A word too long for what is left of a line starts on the next one; only a word wider
    // than a whole line is broken inside.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, flat);
    QStringList lines;
    int lastStart = 0;
    layout.beginLayout();
    for (int i = 0; i < maxLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        lastStart = line.textStart();
        const int cut = preferredBreak(flat, line.textStart(), line.textStart() + line.textLength(), breaks);
        if (cut > 0) line.setNumColumns(cut - line.textStart());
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
