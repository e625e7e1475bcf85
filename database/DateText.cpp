/*
 * Converts between time points and fixed-width text by writing and reading decimal digits at fixed
 * offsets. Formatting overwrites the digits of a template and leaves its separators alone. Parsing
 * checks the length, then digits and separators, then the ranges, and only then builds the time
 * point.
 */
#include "database/DateText.h"

#include <chrono>

namespace tovra {
namespace {

// Fills from the last digit back, which pads with zeros: 7 at width 2 gives "07". Digits beyond
// the width are dropped, and the value must not be negative.
void putDigits(char* out, long value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

bool readDigits(std::string_view text, size_t pos, int width, int& value) {
    if (pos + static_cast<size_t>(width) > text.size()) return false;
    value = 0;
    for (int i = 0; i < width; ++i) {
        char c = text[pos + static_cast<size_t>(i)];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

}  // namespace

std::string formatDateText(Timestamp time) {
    using namespace std::chrono;
    // Floor, not truncation, keeps times before 1970 right: -1 ms falls on day -1 with 86,399,999
    // ms left, giving 1969-12-31 23:59:59.999.
    auto ms = floor<milliseconds>(time);
    auto day = floor<days>(ms);
    year_month_day ymd{day};
    hh_mm_ss<milliseconds> hms{ms - day};
    std::string out = "0000-00-00 00:00:00.000";
    int year = static_cast<int>(ymd.year());
    if (year < 0 || year > 9999) year = year < 0 ? 0 : 9999;  // outside the fixed-width range
    putDigits(&out[0], year, 4);
    putDigits(&out[5], static_cast<unsigned>(ymd.month()), 2);
    putDigits(&out[8], static_cast<unsigned>(ymd.day()), 2);
    putDigits(&out[11], hms.hours().count(), 2);
    putDigits(&out[14], hms.minutes().count(), 2);
    putDigits(&out[17], static_cast<long>(hms.seconds().count()), 2);
    putDigits(&out[20], static_cast<long>(hms.subseconds().count()), 3);
    return out;
}

std::optional<Timestamp> parseDateText(std::string_view text) {
    using namespace std::chrono;
    // 19 characters without a fraction, 23 with one; this check also keeps the separator indexes
    // below in range.
    if (text.size() != 19 && text.size() != 23) return std::nullopt;
    int y, mo, d, h, mi, s, ms = 0;
    if (!readDigits(text, 0, 4, y) || text[4] != '-' || !readDigits(text, 5, 2, mo) || text[7] != '-' ||
        !readDigits(text, 8, 2, d) || text[10] != ' ' || !readDigits(text, 11, 2, h) || text[13] != ':' ||
        !readDigits(text, 14, 2, mi) || text[16] != ':' || !readDigits(text, 17, 2, s))
        return std::nullopt;
    if (text.size() == 23 && (text[19] != '.' || !readDigits(text, 20, 3, ms))) return std::nullopt;
    year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // ok() refuses days the calendar lacks, such as 2023-02-29.
    if (!ymd.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    auto point = sys_days{ymd} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
    return time_point_cast<Timestamp::duration>(point);
}

}  // namespace tovra
