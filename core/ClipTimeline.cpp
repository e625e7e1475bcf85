/*
 * Chooses a clip's section label by comparing calendar days through ICU. A pinned clip needs no
 * date work; otherwise one ICU calendar, built for the caller's zone, gives the day of the clip,
 * of now and of the day before now, and the first match decides. When ICU reports a failure along
 * the way, the label falls through to the formatted date, which is laid out in the process's
 * default zone rather than the caller's.
 */
#include "core/ClipTimeline.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <chrono>
#include <memory>
#include <optional>

namespace tovra {
namespace {

UDate toUDate(Timestamp t) {
    return static_cast<UDate>(
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
}

struct Day {
    int32_t era, year, dayOfYear;
    bool operator==(const Day&) const = default;
};

// Moves the shared calendar to the date. ICU calls do nothing once status holds a failure, so the
// one check after the three reads covers them all.
std::optional<Day> dayOf(icu::Calendar& cal, UDate date) {
    UErrorCode status = U_ZERO_ERROR;
    cal.setTime(date, status);
    Day day{cal.get(UCAL_ERA, status), cal.get(UCAL_EXTENDED_YEAR, status), cal.get(UCAL_DAY_OF_YEAR, status)};
    if (U_FAILURE(status)) return std::nullopt;
    return day;
}

std::unique_ptr<icu::Calendar> makeCalendar(const Calendar& calendar) {
    UErrorCode status = U_ZERO_ERROR;
    auto zone = std::unique_ptr<icu::TimeZone>(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(calendar.timeZoneID)));
    // The ICU calendar takes ownership of the zone, hence release().
    auto cal = std::make_unique<icu::GregorianCalendar>(zone.release(), status);
    if (U_FAILURE(status)) return nullptr;
    return cal;
}

std::string formattedDate(Timestamp date) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale& locale = icu::Locale::getDefault();
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) return {};
    icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"yMMMd"), status);
    icu::SimpleDateFormat format(pattern, locale, status);  // default time zone
    if (U_FAILURE(status)) return {};
    icu::UnicodeString text;
    format.format(toUDate(date), text);
    // Upper-casing follows the locale, as Turkish i has its own capital.
    text.toUpper(locale);
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

Calendar Calendar::current() {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    zone->getID(id);
    std::string out;
    id.toUTF8String(out);
    return Calendar{out};
}

std::string ClipTimeline::label(bool pinned, Timestamp date, Timestamp now, const Calendar& calendar) {
    if (pinned) return "PINNED";
    auto cal = makeCalendar(calendar);
    if (cal) {
        const auto dateDay = dayOf(*cal, toUDate(date));
        const auto today = dayOf(*cal, toUDate(now));
        if (dateDay && today && *dateDay == *today) return "TODAY";
        UErrorCode status = U_ZERO_ERROR;
        cal->setTime(toUDate(now), status);
        // Steps back one calendar day, not 24 hours: at 00:30 after a 23-hour day, 24 hours
        // earlier is 23:30 two dates back.
        cal->add(UCAL_DATE, -1, status);
        if (U_SUCCESS(status)) {
            const UDate yesterday = cal->getTime(status);
            const auto yesterdayDay = U_SUCCESS(status) ? dayOf(*cal, yesterday) : std::nullopt;
            if (dateDay && yesterdayDay && *dateDay == *yesterdayDay) return "YESTERDAY";
        }
    }
    return formattedDate(date);
}

}  // namespace tovra
