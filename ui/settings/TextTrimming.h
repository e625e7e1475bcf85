#pragma once
#include <QString>

namespace tovra {

// The two character classes the settings texts are trimmed by.
enum class TrimClass {
    spacesAndTabs,          // Unicode space separators (Zs) and U+0009
    whitespaceAndNewlines,  // the same plus U+000A…U+000D, U+0085, U+2028, U+2029
};

bool isTrimmable(char32_t c, TrimClass cls);
// Removes characters of the class at both ends, nowhere else.
QString trimmed(const QString& text, TrimClass cls);

}  // namespace tovra
