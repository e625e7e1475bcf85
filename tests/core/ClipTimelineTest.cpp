/*
 * Checks the heading a clip gets in the timeline: pinned, today, yesterday or a written date. The
 * day comes from the calendar passed in, while the wording of the date follows the process's
 * default locale, so the fixture pins those defaults before each test body runs.
 */
#include <gtest/gtest.h>
#include "core/ClipTimeline.h"
#include "tests/support/ScopedIcuDefaults.h"

namespace tovra {
namespace {

using namespace std::chrono;

// Pins the process's default locale and time zone, which the written date depends on.
class ClipTimelineTest : public ::testing::Test {
protected:
    static void pin(const char* locale, const char* zone) { test::ScopedIcuDefaults::pin(locale, zone); }
    // A wall-clock time in New York (EST, UTC-5, in winter).
    static Timestamp newYork(int y, unsigned m, unsigned d, int h, int min) {
        // The fixed five hours hold only for winter dates. 23:59 becomes 28:59 counted from UTC
        // midnight, which rolls into the next day as it should.
        return sys_days{year{y} / month{m} / day{d}} + hours{h + 5} + minutes{min};
    }

private:
    // GoogleTest builds a new fixture for each test, so this pin is in place again even after a
    // test has called pin() itself.
    test::ScopedIcuDefaults defaults_{"en_US", "America/New_York"};
};

TEST_F(ClipTimelineTest, Labels) {
    const Calendar cal{"America/New_York"};
    const Timestamp now = newYork(2025, 3, 5, 9, 30);
    // Pinned wins over the date. Days are calendar days, not spans of 24 hours: midnight on 4
    // March is 33.5 hours before now and still YESTERDAY, while one minute earlier gets a written
    // date.
    struct Case {
        bool pinned;
        Timestamp date;
        const char* expected;
    } cases[] = {
        {true, newYork(2025, 3, 5, 8, 0), "PINNED"},
        {true, newYork(2020, 1, 1, 8, 0), "PINNED"},
        {false, newYork(2025, 3, 5, 0, 0), "TODAY"},
        {false, newYork(2025, 3, 4, 23, 59), "YESTERDAY"},
        {false, newYork(2025, 3, 4, 0, 0), "YESTERDAY"},
        {false, newYork(2025, 3, 3, 23, 59), "MAR 3, 2025"},
        {false, newYork(2024, 12, 25, 12, 0), "DEC 25, 2024"},
    };
    for (const auto& c : cases) EXPECT_EQ(ClipTimeline::label(c.pinned, c.date, now, cal), c.expected);
}

TEST_F(ClipTimelineTest, DaysFollowTheCalendarsTimeZone) {
    // 03:30 UTC on the 5th is still the 4th in New York, but the 5th in Tokyo.
    const Timestamp now = sys_days{year{2025} / 3 / 5} + hours{12};
    const Timestamp date = sys_days{year{2025} / 3 / 5} + hours{3} + minutes{30};
    EXPECT_EQ(ClipTimeline::label(false, date, now, Calendar{"America/New_York"}), "YESTERDAY");
    EXPECT_EQ(ClipTimeline::label(false, date, now, Calendar{"Asia/Tokyo"}), "TODAY");
}

TEST_F(ClipTimelineTest, WrittenDateFollowsTheLocale) {
    pin("de_DE", "Europe/Berlin");
    const Timestamp now = sys_days{year{2025} / 6 / 1};
    const Timestamp date = sys_days{year{2025} / 3 / 3} + hours{12};
    EXPECT_EQ(ClipTimeline::label(false, date, now, Calendar{"Europe/Berlin"}), "3. MÄRZ 2025");
    // Changing the locale within one test shows that a label follows the present default, not the
    // one used for an earlier label.
    pin("fr_FR", "Europe/Paris");
    EXPECT_EQ(ClipTimeline::label(false, date, now, Calendar{"Europe/Paris"}), "3 MARS 2025");
}

TEST_F(ClipTimelineTest, CurrentCalendarUsesTheDefaultZone) {
    EXPECT_EQ(Calendar::current().timeZoneID, "America/New_York");
}

}  // namespace
}  // namespace tovra
