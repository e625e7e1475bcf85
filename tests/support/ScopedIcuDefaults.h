#pragma once
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>

namespace tovra::test {

// Pins ICU's process-wide default locale and time zone (which written dates depend on) and
// restores the previous ones on destruction.
class ScopedIcuDefaults {
public:
    ScopedIcuDefaults(const char* locale, const char* zone);
    ~ScopedIcuDefaults();
    ScopedIcuDefaults(const ScopedIcuDefaults&) = delete;
    ScopedIcuDefaults& operator=(const ScopedIcuDefaults&) = delete;

    // Pins another pair; destruction still restores what was there before the first.
    static void pin(const char* locale, const char* zone);

private:
    icu::Locale savedLocale_;
    std::unique_ptr<icu::TimeZone> savedZone_;
};

}  // namespace tovra::test
