#pragma once
#include <unicode/uversion.h>

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "detect/SecretFinding.h"
#include "detect/SecretKind.h"

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

namespace tovra {

// Finds secrets (service credentials, private-key headers, web tokens, card numbers, social
// security numbers, one-time codes, high-entropy strings) in plain text.
//
// Contract: stateless and pure; any number of detectors may be used from any threads at
// once (the shared compiled patterns are built once, thread-safely, and never change).
// Text is UTF-8; ill-formed sequences read as U+FFFD, NUL is an ordinary character.
// Ranges are UTF-8 byte offsets into the text passed in. Nothing throws; pathological
// inputs are bounded by a step budget on every matcher (a pattern that runs out of budget
// contributes the matches found until then).
class SecretDetector {
public:
    struct Rule {
        SecretKind kind;
        const icu::RegexPattern* regex;  // shared, immutable, lives until exit
        double confidence;
    };

    // The eight rules, in the order they are applied.
    static const std::vector<Rule>& rules();
    static const icu::RegexPattern& creditCardRegex();
    static const icu::RegexPattern& otpRegex();
    // The kinds a user may ask never to store.
    static const std::set<SecretKind>& refuseKinds();

    // Every finding that survives de-duplication, ordered by start.
    std::vector<SecretFinding> scan(std::string_view text) const;
    // True when the text holds a refuse-worthy finding with confidence >= 0.8. Decided on the
    // findings before de-duplication, so a credential inside a longer high-entropy token
    // (NAME=token) still counts.
    bool containsRefuseWorthy(std::string_view text) const;
    // What capture needs to know of a text, from one scan: whether it holds a refuse-worthy
    // finding (as containsRefuseWorthy) and whether it holds any finding (scan not empty).
    struct Assessment {
        bool refuseWorthy = false;
        bool hasFindings = false;
    };
    Assessment assess(std::string_view text) const;

    // A preview draws only on the findings that can reach it: the longest finding is assumed
    // to be at most previewMargin bytes, and no more than previewWindowLimit bytes of a text
    // are ever scanned for one, so a preview costs the same for any length of text.
    static constexpr std::size_t previewMargin = std::size_t{64} << 10;
    static constexpr std::size_t previewWindowLimit = std::size_t{1} << 20;

    // One-line preview with every finding masked, at most maxLength characters (grapheme
    // clusters); a private key is masked whole, from its begin boundary through the matching
    // end boundary (or to the end of the text without one). Always valid UTF-8. Scans a window at the text's start (see previewMargin):
    // a finding that starts in the preview and runs on past previewWindowLimit bytes is the
    // preview's last character, and one-time-code trigger phrases count only in the window.
    std::string redactedPreview(std::string_view text, std::size_t maxLength) const;
    // The same for a text of which only the first bytes are given (at least
    // previewWindowLimit of them when it is longer).
    std::string redactedPreviewOfPrefix(std::string_view prefix, std::size_t maxLength) const;

    // Shannon entropy in bits per character (grapheme cluster) of a UTF-8 text.
    static double shannonEntropy(std::string_view text);
    // Luhn check over the characters that have a whole-number value (13 to 19 of them).
    static bool luhnValid(std::string_view text);
};

}  // namespace tovra
