#pragma once
#include <QImage>
#include <QString>

#include <optional>

namespace tovra {

// Finds a source application's icon. Implementations are thread-safe and may block (they
// read files), so they are only called from worker threads.
class AppIconSource {
public:
    virtual ~AppIconSource() = default;
    // `pixels`: the wanted side. Nothing when the application cannot be found.
    virtual std::optional<QImage> lookup(const std::optional<QString>& bundleID, const std::optional<QString>& name,
                                         int pixels) const = 0;
};

}  // namespace tovra
