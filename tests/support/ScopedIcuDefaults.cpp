/*
 * Saves both ICU defaults while the members are initialised, before pin() replaces them, and sets
 * them back on destruction.
 */
#include "tests/support/ScopedIcuDefaults.h"

namespace tovra::test {

ScopedIcuDefaults::ScopedIcuDefaults(const char* locale, const char* zone)
    : savedLocale_(icu::Locale::getDefault()), savedZone_(icu::TimeZone::createDefault()) {
    pin(locale, zone);
}

ScopedIcuDefaults::~ScopedIcuDefaults() {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(savedLocale_, status);
    icu::TimeZone::setDefault(*savedZone_);
}

void ScopedIcuDefaults::pin(const char* locale, const char* zone) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(locale), status);
    // adoptDefault takes ownership of the new zone; setDefault in the destructor copies savedZone_
    // instead.
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(zone));
}

}  // namespace tovra::test
