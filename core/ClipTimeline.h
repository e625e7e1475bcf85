#pragma once
#include <string>

#include "core/Types.h"

namespace tovra {

// The calendar used to tell days apart: Gregorian in a given time zone.
struct Calendar {
    std::string timeZoneID;  // an IANA zone id, e.g. "Europe/Berlin"
    // The user's current calendar: the process's default time zone.
    static Calendar current();
};

// Section labels of a time-ordered clip list.
namespace ClipTimeline {
// "PINNED", "TODAY", "YESTERDAY", or the date (abbreviated month, day, year in the current
// locale's and time zone's default form) upper-cased as a whole.
std::string label(bool pinned, Timestamp date, Timestamp now, const Calendar& calendar);
}  // namespace ClipTimeline

}  // namespace tovra
