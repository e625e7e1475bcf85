#pragma once
#include <QString>

#include <array>
#include <optional>

namespace tovra {

// Where resting the pointer opens the gallery. Stored as the raw value.
enum class HoverLocation { off, top, dock, both };

inline constexpr std::array<HoverLocation, 4> allHoverLocations{HoverLocation::off, HoverLocation::top,
                                                                  HoverLocation::dock, HoverLocation::both};

inline QString rawValue(HoverLocation location) {
    switch (location) {
    case HoverLocation::off: return QStringLiteral("off");
    case HoverLocation::top: return QStringLiteral("top");
    case HoverLocation::dock: return QStringLiteral("dock");
    case HoverLocation::both: return QStringLiteral("both");
    }
    return QStringLiteral("off");
}

// Exact, case-sensitive: "Top" is no case.
inline std::optional<HoverLocation> hoverLocationFromRawValue(const QString& raw) {
    for (HoverLocation location : allHoverLocations) {
        if (rawValue(location) == raw) return location;
    }
    return std::nullopt;
}

// The library window's layout. Stored as the raw value.
enum class LibraryViewMode { grid, list };

inline QString rawValue(LibraryViewMode mode) {
    return mode == LibraryViewMode::grid ? QStringLiteral("grid") : QStringLiteral("list");
}

inline std::optional<LibraryViewMode> libraryViewModeFromRawValue(const QString& raw) {
    if (raw == QLatin1String("grid")) return LibraryViewMode::grid;
    if (raw == QLatin1String("list")) return LibraryViewMode::list;
    return std::nullopt;
}

}  // namespace tovra
