#pragma once
#include <QString>

namespace tovra {

// Text rules of the feedback sheet. White space and line breaks are the space separators
// (Zs), U+0009 to U+000D, U+0085, U+2028 and U+2029; lengths count extended grapheme
// clusters, the characters a user sees.

bool isWhitespaceOrNewline(char16_t unit);
// `text` without white space and line breaks at either end; the inside is untouched.
QString trimmedWhitespaceAndNewlines(const QString& text);
// The number of extended grapheme clusters in `text`.
qsizetype graphemeCount(const QString& text);
// A reply address (already trimmed): at most 254 characters and the whole text matching
// ^[^\s@]+@[^\s@]+\.[^\s@]+$ — one "@", no white space, a dot with text on both sides after it.
bool isValidReplyAddress(const QString& trimmedAddress);

}  // namespace tovra
