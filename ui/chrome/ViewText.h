#pragma once
#include <QString>
#include <QTextDocument>

#include <string_view>

namespace tovra {

// A UTF-8 view as a QString (names, titles and keys kept as string_view below the surfaces).
inline QString viewText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A preview or a name on one line, as a row shows it: line breaks and tabs become spaces.
inline QString oneLineText(QString line) {
    for (QChar& c : line)
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) c = u' ';
    return line;
}
inline QString oneLineText(std::string_view text) { return oneLineText(viewText(text)); }
inline QString oneLineText(const char* text) { return oneLineText(std::string_view(text)); }

// The start of a text that a row shows on one line, no more than a row can show: a snippet's
// body of megabytes is neither converted nor laid out whole on every paint.
inline constexpr std::size_t oneLineHeadBytes = 1024;
inline QString oneLineHead(std::string_view text) {
    if (text.size() > oneLineHeadBytes) {
        std::size_t cut = oneLineHeadBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
        text = text.substr(0, cut);
    }
    return oneLineText(text);
}

// A tooltip that shows `text` as it stands. Qt takes a text that looks like markup for rich
// text, and rich text reads the files its images name: a copied "<img src=/dev/zero>" would
// hang the program. Labels that show such texts are made plain text for the same reason.
inline QString plainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

}  // namespace tovra
