#pragma once
#include <QString>
#include <optional>

namespace tovra {

// The one transient toast. Main thread only; never fails.
class ToastCenter {
public:
    virtual ~ToastCenter() = default;
    // Replaces any toast still on screen. When a source application is given its icon
    // stands in for the symbol.
    virtual void show(const QString& message, const QString& systemImage,
                      const std::optional<QString>& sourceBundleID = std::nullopt,
                      const std::optional<QString>& sourceAppName = std::nullopt) = 0;
};

// Toast symbols.
namespace ToastSymbol {
inline const QString success = QStringLiteral("checkmark.circle.fill");
inline const QString failure = QStringLiteral("exclamationmark.triangle.fill");
inline const QString pasteHint = QStringLiteral("command");
}  // namespace ToastSymbol

}  // namespace tovra
