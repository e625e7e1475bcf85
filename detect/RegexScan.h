#pragma once
// Internal to the detector: bounded matching of the shared patterns.
#include <unicode/uversion.h>

#include <cstddef>
#include <cstdint>
#include <functional>

#include "detect/ScanText.h"

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

namespace tovra::detect {

// Match steps a matcher may spend per code unit of the text (plus a fixed allowance of a
// million steps) before it gives up. The shared patterns need at most about one step per unit
// on ordinary text (long digit runs are the most); only input that makes a pattern backtrack
// over and over reaches the budget, and then the scan still takes time linear in its length.
inline constexpr int64_t matchStepsPerUnit = 16;

// Calls onMatch(start, end) (UTF-16 offsets) for every non-overlapping match of the pattern,
// left to right, until onMatch returns false, the text ends or the step budget runs out.
void forEachMatch(const icu::RegexPattern& pattern, const ScanText& text,
                  const std::function<bool(int32_t, int32_t)>& onMatch);

// The same for the detector's rule at `rule` (its index in SecretDetector::rules()): a rule
// whose candidates can pile up in one run (the web token) is matched in linear time without a
// budget, so a token is found wherever it sits; the others through their ICU pattern as above.
void forEachRuleMatch(std::size_t rule, const ScanText& text, const std::function<bool(int32_t, int32_t)>& onMatch);

}  // namespace tovra::detect
