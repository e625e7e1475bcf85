#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "detect/RegexScan.h"
#include "detect/ScanText.h"
#include "detect/SecretDetector.h"

namespace tovra {
namespace {

using Matches = std::vector<std::pair<int32_t, int32_t>>;

Matches viaRule(std::size_t rule, const detect::ScanText& text) {
    Matches out;
    detect::forEachRuleMatch(rule, text, [&](int32_t s, int32_t e) {
        out.emplace_back(s, e);
        return true;
    });
    return out;
}

Matches viaIcu(std::size_t rule, const detect::ScanText& text) {
    Matches out;
    detect::forEachMatch(*SecretDetector::rules()[rule].regex, text, [&](int32_t s, int32_t e) {
        out.emplace_back(s, e);
        return true;
    });
    return out;
}

// Every rule gives the matches its ICU pattern gives, on texts built from the pieces its
// patterns are made of and the characters that make word boundaries hard: letters outside the
// classes, combining and spacing marks, format characters, other scripts' digits, connectors.
TEST(SecretRulePatterns, MatchExactlyWhatTheirIcuPatternsMatch) {
    const std::vector<std::string> pieces{
        "eyJ", "xoxb-", "xoxs-", "sk-", "sk-proj-", "sk-admin-", "ghp_", "github_pat_", "AIza", "AKIA",
        "a", "Z", "0", "9", "_", "-", ".", " ", "aaaaaaaa", "B1c2D3e4", "----", "____",
        "\u00e9",        // a letter outside every class
        "\u0301",        // combining mark (looked through by the boundary)
        "\u0903",        // spacing mark: a word character that is no extension
        "\u00ad",        // soft hyphen: a format character
        "\u200b", "\u200d",
        "\u0663",        // Arabic-Indic digit three
        "\u203f",        // undertie: connector punctuation
        "\U0001F511",    // outside the basic plane
    };
    std::mt19937 random(20261215);
    const auto& rules = SecretDetector::rules();
    for (int round = 0; round < 6000; ++round) {
        std::string text;
        const int count = static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
        const detect::ScanText scanText(text);
        for (std::size_t rule = 0; rule < rules.size(); ++rule) {
            ASSERT_EQ(viaRule(rule, scanText), viaIcu(rule, scanText))
                << "rule " << rawValue(rules[rule].kind) << " on \"" << text << "\"";
        }
    }
}

}  // namespace
}  // namespace tovra
