#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "detect/SecretDetector.h"

namespace tovra::testing {

// A finding as the text it covers, for readable expectations.
struct Seen {
    std::string kind;
    std::string text;
    double confidence = 0;
    std::size_t start = 0;

    bool operator==(const Seen& o) const {
        return kind == o.kind && text == o.text && confidence == o.confidence && start == o.start;
    }
};

inline std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << s.kind << "@" << s.start << " \"" << s.text << "\" (" << s.confidence << ")";
}

// The fixed confidence of each kind, as users of the detector rely on it.
inline double confidenceOf(const std::string& kind) {
    if (kind == "privateKeyPEM") return 0.99;
    if (kind == "awsAccessKey" || kind == "githubToken") return 0.95;
    if (kind == "slackToken") return 0.92;
    if (kind == "googleAPIKey") return 0.90;
    if (kind == "creditCard") return 0.9;
    if (kind == "jwt") return 0.85;
    if (kind == "openAIKey") return 0.82;
    if (kind == "ssn") return 0.65;
    if (kind == "highEntropy") return 0.5;
    if (kind == "otp") return 0.45;
    return -1;
}

inline std::vector<Seen> seen(const std::string& text) {
    std::vector<Seen> out;
    for (const auto& f : SecretDetector().scan(text)) {
        out.push_back({std::string(rawValue(f.kind())), text.substr(f.range().start, f.range().length()),
                       f.confidence(), f.range().start});
    }
    return out;
}

// Expected finding: kind and the covered text, located at its n-th occurrence in the text.
inline Seen expect(const std::string& text, const std::string& kind, const std::string& covered, int occurrence = 0) {
    std::size_t at = text.find(covered);
    for (int i = 0; i < occurrence && at != std::string::npos; ++i) at = text.find(covered, at + 1);
    return {kind, covered, confidenceOf(kind), at};
}

inline std::string repeat(const std::string& piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Twenty distinct lower-case letters and four distinct digits: entropy above the threshold
// and two character classes, so it is reported as a high-entropy token.
inline const std::string entropyToken = "abcdefghijklmnopqrst0123";

}  // namespace tovra::testing
