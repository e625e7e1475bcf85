#include "ui/chrome/ClipFormat.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>

namespace tovra {

QString label(ClipKind kind) {
    switch (kind) {
        case ClipKind::text: return QStringLiteral("Text");
        case ClipKind::richText: return QStringLiteral("Rich Text");
        case ClipKind::link: return QStringLiteral("Links");
        case ClipKind::email: return QStringLiteral("Emails");
        case ClipKind::video: return QStringLiteral("Videos");
        case ClipKind::image: return QStringLiteral("Images");
        case ClipKind::file: return QStringLiteral("Files");
        case ClipKind::code: return QStringLiteral("Code");
        case ClipKind::color: return QStringLiteral("Colors");
        case ClipKind::svg: return QStringLiteral("SVG");
        case ClipKind::screenshot: return QStringLiteral("Screenshots");
    }
    return {};
}

QString symbolName(ClipKind kind) {
    switch (kind) {
        case ClipKind::text: return QStringLiteral("textformat");
        case ClipKind::richText: return QStringLiteral("textformat.alt");
        case ClipKind::link: return QStringLiteral("globe");
        case ClipKind::email: return QStringLiteral("envelope");
        case ClipKind::video: return QStringLiteral("video");
        case ClipKind::image: return QStringLiteral("photo");
        case ClipKind::file: return QStringLiteral("doc");
        case ClipKind::code: return QStringLiteral("chevron.left.forwardslash.chevron.right");
        case ClipKind::color: return QStringLiteral("paintpalette");
        case ClipKind::svg: return QStringLiteral("square.on.circle");
        case ClipKind::screenshot: return QStringLiteral("photo");
    }
    return {};
}

QString kindLabel(const Clip& clip) { return label(clip.kind); }

namespace {

enum class DateStyle { monthAndDay, dateAndTime, count };

// The locale's best pattern for the style's fields: its own order, words and separators.
std::unique_ptr<icu::DateFormat> makeFormat(DateStyle style, const icu::Locale& locale) {
    // The abbreviated month and the day; for a date and time also the year, and the hour
    // (12 or 24 as the locale has it) with minutes: "Dec 13, 2026, 4:40 PM", "13. Dez. 2026, 16:40".
    const icu::UnicodeString skeleton(style == DateStyle::dateAndTime ? u"yMMMdjmm" : u"MMMd");
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) return nullptr;
    const icu::UnicodeString pattern = generator->getBestPattern(skeleton, status);
    if (U_FAILURE(status)) return nullptr;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status)) return nullptr;
    return format;
}

// What a format is built for: the default locale and time zone as they are now.
struct FormatKey {
    std::string locale;
    icu::UnicodeString zone;
    friend bool operator==(const FormatKey&, const FormatKey&) = default;
};

FormatKey currentKey() {
    FormatKey key{icu::Locale::getDefault().getName(), {}};
    const std::unique_ptr<icu::TimeZone> defaultZone(icu::TimeZone::createDefault());
    defaultZone->getID(key.zone);
    return key;
}

// The style's format for `key`, built once for the whole process: building one (the locale's
// data and its pattern generator) costs milliseconds, copying one does not. Never used to
// format, only copied (an ICU format is not for two threads at once). Built outside the lock,
// so no thread waits for another's build.
std::shared_ptr<const icu::DateFormat> sharedFormat(DateStyle style, const FormatKey& key) {
    struct Shared {
        FormatKey key;
        std::shared_ptr<const icu::DateFormat> format;
    };
    static std::mutex mutex;
    static Shared shared[static_cast<int>(DateStyle::count)];
    Shared& slot = shared[static_cast<int>(style)];
    {
        const std::lock_guard lock(mutex);
        if (slot.format && slot.key == key) return slot.format;
    }
    std::shared_ptr<const icu::DateFormat> built = makeFormat(style, icu::Locale(key.locale.c_str()));
    if (!built) return nullptr;
    const std::lock_guard lock(mutex);
    slot = {key, std::move(built)};
    return slot.format;
}

// The default locale's format of a style for this thread. Lists ask for an age on every row
// they paint: one is kept per thread, copied from the shared one, and copied again only when
// the default locale or time zone changes.
const icu::DateFormat* defaultFormat(DateStyle style) {
    struct Cached {
        FormatKey key;
        std::unique_ptr<icu::DateFormat> format;
    };
    thread_local Cached cache[static_cast<int>(DateStyle::count)];
    Cached& cached = cache[static_cast<int>(style)];
    FormatKey key = currentKey();
    if (cached.format && cached.key == key) return cached.format.get();
    const std::shared_ptr<const icu::DateFormat> shared = sharedFormat(style, key);
    cached.format.reset(shared ? shared->clone() : nullptr);
    cached.key = std::move(key);
    return cached.format.get();
}

// `date` in the default locale's format of the style, in the default time zone.
QString formatted(DateStyle style, Timestamp date) {
    const icu::DateFormat* format = defaultFormat(style);
    if (format == nullptr) return {};
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    icu::UnicodeString text;
    format->format(static_cast<UDate>(millis), text);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text.getBuffer()), text.length());
}

}  // namespace

QString ClipFormat::relativeTime(Timestamp date, Timestamp now) {
    const double age = std::chrono::duration<double>(now - date).count();
    if (age < 60) return QStringLiteral("now");  // also every date in the future
    if (age < 3600) return QString::number(static_cast<long long>(std::trunc(age / 60))) + u'm';
    if (age < 86400) return QString::number(static_cast<long long>(std::trunc(age / 3600))) + u'h';
    if (age < 604800) return QString::number(static_cast<long long>(std::trunc(age / 86400))) + u'd';
    return formatted(DateStyle::monthAndDay, date);
}

QString ClipFormat::dateAndTime(Timestamp date) { return formatted(DateStyle::dateAndTime, date); }

void ClipFormat::prepareDateFormats() {
    const FormatKey key = currentKey();
    for (int style = 0; style < static_cast<int>(DateStyle::count); ++style) sharedFormat(DateStyle(style), key);
}

}  // namespace tovra
