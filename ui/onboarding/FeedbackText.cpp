/*
 * Trims, measures and checks the text typed into the feedback form, using ICU for grapheme
 * boundaries and the address pattern. ICU reads the QString's own buffer through alias(), and an
 * ICU failure gives a fallback result, not an exception.
 */
#include "ui/onboarding/FeedbackText.h"

#include <unicode/brkiter.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

namespace tovra {
namespace {

// The result is valid only while `text` lives unchanged, so it must not outlast the caller's
// string.
icu::UnicodeString alias(const QString& text) {
    // Read-only alias of the QString's UTF-16 buffer: no copy.
    return icu::UnicodeString(false, reinterpret_cast<const char16_t*>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

}  // namespace

bool isWhitespaceOrNewline(char16_t unit) {
    if (unit >= 0x09 && unit <= 0x0D) return true;
    if (unit == 0x85 || unit == 0x2028 || unit == 0x2029) return true;
    // Works on single UTF-16 units; a surrogate half is no space separator, so trimming never
    // splits a pair.
    return QChar(unit).category() == QChar::Separator_Space;
}

QString trimmedWhitespaceAndNewlines(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWhitespaceOrNewline(text.at(begin).unicode())) ++begin;
    while (end > begin && isWhitespaceOrNewline(text.at(end - 1).unicode())) --end;
    return text.mid(begin, end - begin);
}

qsizetype graphemeCount(const QString& text) {
    if (text.isEmpty()) return 0;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !breaks) return text.size();  // ICU data missing: count code units
    const icu::UnicodeString source = alias(text);
    breaks->setText(source);
    qsizetype clusters = 0;
    // Starts at position 0; each later boundary closes one cluster, so "e" with a combining accent
    // counts as 1.
    breaks->first();
    while (breaks->next() != icu::BreakIterator::DONE) ++clusters;
    return clusters;
}

bool isValidReplyAddress(const QString& trimmedAddress) {
    if (graphemeCount(trimmedAddress) > 254) return false;
    UErrorCode status = U_ZERO_ERROR;
    // Compiled once, on the first call that gets this far, and shared by later calls; if compiling
    // fails, addresses are refused.
    static const std::unique_ptr<icu::RegexPattern> pattern([] {
        UErrorCode compileStatus = U_ZERO_ERROR;
        UParseError parseError{};
        return icu::RegexPattern::compile(u"^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$", parseError, compileStatus);
    }());
    if (!pattern) return false;
    const icu::UnicodeString source = alias(trimmedAddress);
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(source, status));
    if (U_FAILURE(status) || !matcher) return false;
    const bool matched = matcher->matches(status);
    return U_SUCCESS(status) && matched;
}

}  // namespace tovra
