#pragma once
#include <QString>

#include <string_view>

namespace tovra {

// A UTF-8 view as a QString (names, titles and keys kept as string_view below the surfaces).
inline QString viewText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace tovra
