#pragma once
#include <string>
#include <string_view>

namespace tovra {

// The one rule for trimming what a user types as a name (application IDs, collection names,
// snippet keywords): the Unicode space separators (general category Zs, so U+0020, U+00A0,
// U+2007, U+3000, …) and the tab. A no-break space pasted from a web page is trimmed like a
// space. Line breaks are not. Pure; any thread.
bool isSpaceOrTab(char32_t c);

// A UTF-8 text without such characters at either end. Ill-formed bytes are kept.
std::string_view trimmedOfSpacesAndTabs(std::string_view text);

// Whether two application IDs name the same application: equal once trimmed by the rule
// above, ignoring the letter case of ASCII letters (windows declare their IDs in either case).
bool sameAppID(std::string_view a, std::string_view b);

}  // namespace tovra
