#pragma once
#include <QByteArray>

#include <optional>
#include <string>
#include <vector>

namespace tovra {

// The drag payload of one clip: typed byte registrations in order, each visible either to
// every application or to this program only, and the name a drop target may give the data.
// A plain value; the drag surface turns it into the desktop's drag data.
struct ClipItemProvider {
    enum class Visibility {
        all = 0,
        ownProcess = 3,  // never offered to other applications
    };

    struct Registration {
        std::string typeIdentifier;
        Visibility visibility = Visibility::all;
        QByteArray data;
        bool operator==(const Registration&) const = default;
    };

    std::vector<Registration> registrations;
    std::optional<std::string> suggestedName;

    // The bytes registered under the type, if any.
    std::optional<QByteArray> data(const std::string& typeIdentifier) const {
        for (const Registration& registration : registrations) {
            if (registration.typeIdentifier == typeIdentifier) return registration.data;
        }
        return std::nullopt;
    }

    bool operator==(const ClipItemProvider&) const = default;
};

}  // namespace tovra
