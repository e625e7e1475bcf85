#pragma once
#include <QString>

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

}  // namespace tovra
