#pragma once
#include <optional>
#include <string>

namespace tovra {

// Turns pointer samples into one decision to open per stay in a hover zone, after a dwell.
struct HoverIntent {
    std::optional<std::string> zone;
    double enteredAt = 0;  // seconds on the caller's clock
    bool fired = false;

    static constexpr double dwellSeconds = 0.6;

    // Forgets the zone; enteredAt is left as it was.
    void reset() {
        zone.reset();
        fired = false;
    }

    bool shouldOpen(const std::optional<std::string>& newZone, double now, bool allowed) {
        if (!allowed || !newZone) {
            reset();
            return false;
        }
        if (!zone || *zone != *newZone) {
            zone = newZone;
            enteredAt = now;
            fired = false;
        }
        if (fired) return false;
        if (now - enteredAt >= dwellSeconds) {
            fired = true;
            return true;
        }
        return false;
    }
};

}  // namespace tovra
