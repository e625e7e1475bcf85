#pragma once
#include <optional>
#include <string>

namespace tovra {

// The application a copy came from. A plain value compared field by field.
struct SourceApp {
    std::optional<std::string> bundleID;  // the application's identifier ("org.gnome.TextEditor")
    std::optional<std::string> name;      // its display name

    // No frontmost application: both fields absent.
    static const SourceApp unknown;

    friend bool operator==(const SourceApp&, const SourceApp&) = default;
};

inline const SourceApp SourceApp::unknown{};

}  // namespace tovra
