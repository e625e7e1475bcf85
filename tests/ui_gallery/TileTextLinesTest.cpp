// The lines a small tile (widgets page, floating shelf) shows of a clip's preview: a word too
// long for what is left of a line starts on the next one, and only a word wider than the
// whole tile is broken, after its "@", "/" or "." where it has one.
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "ui/gallery/TileTextLines.h"

namespace tovra {
namespace {

// The lines, each without the spaces at its ends, joined by "|".
std::string shown(QStringList lines) {
    for (QString& line : lines) line = line.trimmed();
    return lines.join(QLatin1Char('|')).toStdString();
}

TEST(TileTextLines, LongWordsStartTheirOwnLineAndBreakAtAMark) {
    QFont font;
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const auto widthOf = [&](const char* text) { return metrics.horizontalAdvance(QString::fromUtf8(text)); };
    struct Case {
        const char* name;
        const char* text;
        int width;
        std::string lines;
    };
    const std::vector<Case> cases{
        {"an address wider than the tile breaks after its @", "jane.doe@example.com",
         widthOf("jane.doe@example.co") + 1, "jane.doe@|example.com"},
        {"an address that fits a line of its own starts one", "Mail jane.doe@example.com",
         widthOf("jane.doe@example.com") + 2, "Mail|jane.doe@example.com"},
        {"a path without an @ breaks after its last / that fits", "/home/jane/Documents/report",
         widthOf("/home/jane/Documents/rep") + 1, "/home/jane/Documents/|report"},
        {"a host breaks after its last . that fits", "mail.example.com", widthOf("mail.example.co") + 1,
         "mail.example.|com"},
        {"a word with no mark is cut where the line is full", "abcdefghijklmnop", widthOf("abcdefgh") + 1,
         "abcdefgh|ijklmnop"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown(tileTextLines(QString::fromUtf8(c.text), font, c.width, 3)), c.lines) << c.name;
    }
}

}  // namespace
}  // namespace tovra
