/*
 * Checks the display texts of clips: the label and symbol for each kind, and the short age that
 * ClipFormat::relativeTime makes from a timestamp and an explicit current time. Passing the
 * current time in keeps the ages independent of the real clock. Dates also depend on ICU's
 * process-wide locale and time zone, so those tests use a fixture that sets both first.
 */
#include <gtest/gtest.h>

#include "tests/support/ScopedIcuDefaults.h"
#include "ui/chrome/ClipFormat.h"

namespace tovra {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(ClipFormatTest, EveryKindHasItsLabelAndSymbol) {
    struct Row {
        ClipKind kind;
        const char* label;
        const char* symbol;
    };
    const Row table[] = {
        {ClipKind::text, "Text", "textformat"},
        {ClipKind::richText, "Rich Text", "textformat.alt"},
        {ClipKind::link, "Links", "globe"},
        {ClipKind::email, "Emails", "envelope"},
        {ClipKind::video, "Videos", "video"},
        {ClipKind::image, "Images", "photo"},
        {ClipKind::file, "Files", "doc"},
        {ClipKind::code, "Code", "chevron.left.forwardslash.chevron.right"},
        {ClipKind::color, "Colors", "paintpalette"},
        {ClipKind::svg, "SVG", "square.on.circle"},
        {ClipKind::screenshot, "Screenshots", "photo"},
    };
    // A kind added to allCases without a row here fails at this line.
    ASSERT_EQ(std::size(table), ClipKinds::allCases.size());
    for (const auto& row : table) {
        EXPECT_EQ(label(row.kind), QString::fromUtf8(row.label));
        EXPECT_EQ(symbolName(row.kind), QString::fromUtf8(row.symbol));
        // Only the kind is set, so kindLabel has to fall back on the plain label.
        Clip clip;
        clip.kind = row.kind;
        EXPECT_EQ(kindLabel(clip), label(row.kind));
    }
}

// Pins ICU's default locale and time zone for the date form.
class RelativeTimeTest : public ::testing::Test {
protected:
    static void pin(const char* locale, const char* zone) { test::ScopedIcuDefaults::pin(locale, zone); }

    // 2024-03-15 12:00:00 UTC
    const Timestamp now = Timestamp{} + seconds(1710504000);

private:
    // GoogleTest builds a new fixture for each test, so each body starts from US English and UTC,
    // whatever an earlier one pinned.
    test::ScopedIcuDefaults defaults_{"en_US", "UTC"};
};

// Units round down and change exactly at the limit: 119 s is "1m", 3599 s is "59m" and 3600 s is
// "1h". From 604800 s, seven days, the date replaces the age, so March 15 less seven days reads
// "Mar 8".
TEST_F(RelativeTimeTest, AgesFallIntoTheirUnitAtTheStrictBoundaries) {
    struct Row {
        // Milliseconds allow the 59.9 s row; the rows in seconds convert without loss.
        milliseconds age;
        const char* text;
    };
    const Row table[] = {
        {milliseconds(0), "now"},
        {milliseconds(59900), "now"},
        {milliseconds(-3600000), "now"},  // an hour in the future
        {seconds(60), "1m"},
        {seconds(119), "1m"},
        {seconds(3599), "59m"},
        {seconds(3600), "1h"},
        {seconds(86399), "23h"},
        {seconds(86400), "1d"},
        {seconds(604799), "6d"},
        {seconds(604800), "Mar 8"},
        {seconds(604800 + 86400 * 30), "Feb 7"},
        {seconds(86400 * 400), "Feb 9"},  // an earlier year shows no year
    };
    for (const auto& row : table) {
        EXPECT_EQ(ClipFormat::relativeTime(now - row.age, now).toStdString(), row.text) << row.age.count();
    }
}

TEST_F(RelativeTimeTest, DateFollowsTheLocaleAndTimeZone) {
    const Timestamp lateEvening = Timestamp{} + seconds(1709589600);  // 2024-03-04 22:00 UTC
    // Ten days is past the seven-day limit, so the result is a date.
    const Timestamp later = lateEvening + seconds(86400 * 10);
    EXPECT_EQ(ClipFormat::relativeTime(lateEvening, later).toStdString(), "Mar 4");
    pin("de_DE", "Europe/Berlin");  // 23:00 there, still the 4th
    EXPECT_EQ(ClipFormat::relativeTime(lateEvening, later).toStdString(), "4. März");
    // The instant is unchanged, but 22:00 UTC is 07:00 in Tokyo. A formatter kept from the earlier
    // calls would still say the 4th.
    pin("en_US", "Asia/Tokyo");  // already the 5th
    EXPECT_EQ(ClipFormat::relativeTime(lateEvening, later).toStdString(), "Mar 5");
}

}  // namespace
}  // namespace tovra
