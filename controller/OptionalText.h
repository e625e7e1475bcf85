#pragma once

#include <QString>

#include <optional>
#include <string>

namespace tovra {

// A text the engines may not have found, as Qt's string.
inline std::optional<QString> optionalQString(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return QString::fromStdString(*text);
}

}  // namespace tovra
