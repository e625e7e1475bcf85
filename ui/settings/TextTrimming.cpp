/*
 * Strips a chosen class of characters from both ends of a text, counting in UTF-32 code points so
 * that a surrogate pair is never split.
 */
#include "ui/settings/TextTrimming.h"

#include "core/SpaceTrimming.h"

namespace tovra {

bool isTrimmable(char32_t c, TrimClass cls) {
    if (isSpaceOrTab(c)) return true;
    if (cls == TrimClass::spacesAndTabs) return false;
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

QString trimmed(const QString& text, TrimClass cls) {
    const std::u32string chars = text.toStdU32String();
    std::size_t begin = 0;
    std::size_t end = chars.size();
    while (begin < end && isTrimmable(chars[begin], cls)) ++begin;
    while (end > begin && isTrimmable(chars[end - 1], cls)) --end;
    // When every character was trimmable, begin equals end and the result is empty.
    return QString::fromStdU32String(chars.substr(begin, end - begin));
}

}  // namespace tovra
