#include "detect/SecretDetector.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/regex.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>

#include "detect/PreviewWindow.h"
#include "detect/RegexScan.h"
#include "detect/ScanText.h"

namespace tovra {
namespace {

using detect::GraphemeCursor;
using detect::ScanText;

constexpr double creditCardConfidence = 0.9;
constexpr double otpConfidence = 0.45;
constexpr double highEntropyConfidence = 0.5;
constexpr double refuseConfidence = 0.8;
constexpr int32_t minEntropyTokenLength = 24;
constexpr double entropyThreshold = 4.2;

constexpr std::array<std::u16string_view, 8> otpTriggers{
    u"otp", u"verification code", u"passcode", u"one-time", u"2fa", u"auth code", u"security code", u"your code"};

struct RawFinding {
    SecretKind kind;
    int32_t start;
    int32_t end;
    double confidence;
};

bool isRefuseWorthy(SecretKind kind, double confidence) {
    return confidence >= refuseConfidence && SecretDetector::refuseKinds().count(kind) > 0;
}

// ---- characters ---------------------------------------------------------------------------

// Whole-number value of a one-code-point cluster, if it has one.
std::optional<double> wholeNumberValue(const char16_t* text, int32_t start, int32_t end) {
    if (!detect::isSingleCodePoint(text, start, end)) return std::nullopt;
    const double value = u_getNumericValue(detect::firstCodePoint(text, start, end));
    if (value == U_NO_NUMERIC_VALUE || value < 0 || value != std::floor(value) || value > 9.0e18) return std::nullopt;
    return value;
}

bool isNumeric(UChar32 c) { return u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE; }

bool luhnValidUnits(const char16_t* text, int32_t length) {
    std::vector<double> values;
    GraphemeCursor cursor(text, length);
    for (int32_t start = 0, end = cursor.next(); end >= 0; start = end, end = cursor.next()) {
        if (auto value = wholeNumberValue(text, start, end)) {
            values.push_back(*value);
            if (values.size() > 19) return false;
        }
    }
    if (values.size() < 13) return false;
    // Sum modulo 10 from the rightmost value (position 0); values above 9 stay correct mod 10.
    int sum = 0;
    bool odd = false;
    for (auto it = values.rbegin(); it != values.rend(); ++it, odd = !odd) {
        const int digit = static_cast<int>(std::fmod(*it, 10.0));
        sum += odd ? (*it > 4 ? 2 * digit + 1 : 2 * digit) : digit;  // 2v - 9 ≡ 2v + 1 (mod 10)
        sum %= 10;
    }
    return sum == 0;
}

// Clusters are compared by canonical equivalence, so "e" + U+0301 and U+00E9 are one character.
std::u16string clusterKey(const char16_t* text, int32_t start, int32_t end) {
    std::u16string key(text + start, text + end);
    const bool plain = std::all_of(key.begin(), key.end(), [](char16_t u) { return u < 0x300; });
    if (plain) return key;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return key;
    icu::UnicodeString normal = nfc->normalize(icu::UnicodeString(false, key.data(), static_cast<int32_t>(key.size())), status);
    if (U_FAILURE(status)) return key;
    return std::u16string(normal.getBuffer(), normal.getBuffer() + normal.length());
}

double entropyOfClusters(const char16_t* text, const std::vector<int32_t>& bounds) {
    const std::size_t n = bounds.size() - 1;
    if (n == 0) return 0;
    // Most clusters are one code unit below U+0300 and need no normalising: count those in a
    // table, the rest by their normalised text.
    // The table is kept per thread and only its used entries are cleared afterwards: a scan
    // of a large text weighs hundreds of thousands of tokens.
    thread_local std::array<uint32_t, 0x300> simple{};
    thread_local std::vector<char16_t> used;
    used.clear();
    std::unordered_map<std::u16string, std::size_t> other;
    for (std::size_t i = 0; i < n; ++i) {
        const int32_t start = bounds[i], end = bounds[i + 1];
        if (end - start == 1 && text[start] < 0x300) {
            if (simple[text[start]]++ == 0) used.push_back(text[start]);
            continue;
        }
        std::u16string key = clusterKey(text, start, end);
        if (key.size() == 1 && key[0] < 0x300) {
            // e.g. "e" + U+0301 is the same character as U+00E9
            if (simple[key[0]]++ == 0) used.push_back(key[0]);
        } else {
            ++other[std::move(key)];
        }
    }
    double entropy = 0;
    auto addTerm = [&](std::size_t count) {
        const double p = static_cast<double>(count) / static_cast<double>(n);
        entropy -= p * std::log2(p);
    };
    // In code-unit order, so the sum is rounded the same way whatever the token's order.
    std::sort(used.begin(), used.end());
    for (char16_t c : used) {
        addTerm(simple[c]);
        simple[c] = 0;
    }
    for (const auto& [key, count] : other) addTerm(count);
    return entropy;
}

bool hasMixedCharset(const char16_t* text, const std::vector<int32_t>& bounds) {
    bool lower = false, upper = false, numeric = false;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        const UChar32 c = detect::firstCodePoint(text, bounds[i], bounds[i + 1]);
        lower = lower || u_isULowercase(c);
        upper = upper || u_isUUppercase(c);
        numeric = numeric || isNumeric(c);
        if (int(lower) + int(upper) + int(numeric) >= 2) return true;
    }
    return false;
}

std::vector<int32_t> clusterBounds(const char16_t* text, int32_t start, int32_t end) {
    std::vector<int32_t> bounds = detect::graphemeBoundaries(text + start, end - start);
    for (auto& b : bounds) b += start;
    return bounds;
}

// ---- passes -------------------------------------------------------------------------------

// The trigger phrases are ASCII. Full lowercasing turns non-ASCII characters into ASCII only
// for U+212A (k, in no phrase) and U+0130 (i + U+0307, and no phrase ends in i), so an ASCII
// caseless search finds exactly what a search in the lowercased text finds.
bool holdsOtpTrigger(const char16_t* text, int32_t length) {
    auto fold = [](char16_t u) -> char16_t { return (u >= u'A' && u <= u'Z') ? static_cast<char16_t>(u + 32) : u; };
    const char16_t* end = text + length;
    for (std::u16string_view phrase : otpTriggers) {
        auto hit = std::search(text, end, phrase.begin(), phrase.end(),
                               [&](char16_t a, char16_t b) { return fold(a) == b; });
        if (hit != end) return true;
    }
    return false;
}

UChar32 codePointAt(const char16_t* text, int32_t length, int32_t i) {
    UChar32 c;
    U16_NEXT(text, i, length, c);
    return c;
}

UChar32 codePointBefore(const char16_t* text, int32_t i) {
    UChar32 c;
    U16_PREV(text, 0, i, c);
    return c;
}

// A separator splits tokens only when it is a character of its own: a CR LF pair is one
// character, and a space followed by a combining mark (or after a prepended mark) is another.
bool isSeparatorAt(const char16_t* text, int32_t length, int32_t i) {
    const char16_t u = text[i];
    switch (u) {
    case u'\n': return !(i > 0 && text[i - 1] == u'\r');
    case u'\t': return true;  // a control is always a character of its own, except CR LF
    case u' ': case u'"': case u'\'': case u',': case u';': case u':': break;
    default: return false;
    }
    if (i + 1 < length) {
        const auto next = u_getIntPropertyValue(codePointAt(text, length, i + 1), UCHAR_GRAPHEME_CLUSTER_BREAK);
        if (next == U_GCB_EXTEND || next == U_GCB_ZWJ || next == U_GCB_SPACING_MARK) return false;
    }
    if (i > 0 && u_getIntPropertyValue(codePointBefore(text, i), UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_PREPEND) {
        return false;
    }
    return true;
}

class Collector {
public:
    // `otpTrigger`: whether the whole text holds a one-time-code trigger phrase, when the text
    // scanned is only a window of it; absent: decided on the scanned text.
    explicit Collector(const ScanText& text, std::optional<bool> otpTrigger = std::nullopt)
        : text_(text), otpTrigger_(otpTrigger) {}

    // Adds a finding when its range maps back to the caller's text; false stops the scan.
    bool add(SecretKind kind, int32_t start, int32_t end, double confidence) {
        if (!text_.byteOffset(start) || !text_.byteOffset(end)) return true;
        if (refuseOnly_ && isRefuseWorthy(kind, confidence)) {
            refuseFound_ = true;
            return false;
        }
        findings_.push_back({kind, start, end, confidence});
        return true;
    }

    // All passes in their fixed order (rules, cards, one-time codes, high entropy). In refuse
    // mode only the passes that can yield a refuse-worthy kind run, and the first one stops it.
    void run(bool refuseOnly) {
        refuseOnly_ = refuseOnly;
        if (text_.length() >= parallelUnits) {
            runInParallel();
            return;
        }
        for (int pass = 0; pass < passCount; ++pass) {
            if (refuseOnly && pass >= otpPass) return;
            runPass(pass);
            if (refuseFound_) return;
        }
    }

    bool refuseFound() const { return refuseFound_; }
    std::vector<RawFinding>& findings() { return findings_; }

private:
    static constexpr int otpPass = 9;
    static constexpr int passCount = 11;  // eight rules, cards, one-time codes, high entropy
    // A text this long (a large copy) is scanned by its passes side by side: they are
    // independent, and one after the other they take seconds.
    static constexpr int32_t parallelUnits = 1 << 20;

    void runPass(int pass) {
        const char16_t* data = text_.data();
        const int32_t length = text_.length();
        const auto& rules = SecretDetector::rules();
        if (pass < static_cast<int>(rules.size())) {
            const auto& rule = rules[static_cast<std::size_t>(pass)];
            if (refuseOnly_ && !isRefuseWorthy(rule.kind, rule.confidence)) return;
            detect::forEachRuleMatch(static_cast<std::size_t>(pass), text_, [&](int32_t s, int32_t e) {
                return add(rule.kind, s, e, rule.confidence);
            });
        } else if (pass == otpPass - 1) {
            detect::forEachMatch(SecretDetector::creditCardRegex(), text_, [&](int32_t s, int32_t e) {
                if (!luhnValidUnits(data + s, e - s)) return true;
                return add(SecretKind::creditCard, s, e, creditCardConfidence);
            });
        } else if (pass == otpPass) {
            if (otpTrigger_ ? *otpTrigger_ : holdsOtpTrigger(data, length)) {
                detect::forEachMatch(SecretDetector::otpRegex(), text_, [&](int32_t s, int32_t e) {
                    return add(SecretKind::otp, s, e, otpConfidence);
                });
            }
        } else {
            highEntropyPass(data, length);
        }
    }

    // Each pass collects on its own; the findings are joined in pass order, as one after the
    // other would have collected them. In refuse mode only the passes that can refuse run,
    // and the first refuse-worthy finding ends every pass not yet begun.
    void runInParallel() {
        const int passes = refuseOnly_ ? otpPass : passCount;
        std::vector<std::vector<RawFinding>> found(static_cast<std::size_t>(passes));
        std::atomic<int> next{0};
        std::atomic<bool> refused{false};
        auto work = [&] {
            for (int pass = next++; pass < passes && !refused; pass = next++) {
                Collector one(text_, otpTrigger_);
                one.refuseOnly_ = refuseOnly_;
                one.runPass(pass);
                if (one.refuseFound_) refused = true;
                found[static_cast<std::size_t>(pass)] = std::move(one.findings_);
            }
        };
        const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
        const unsigned helpers = std::min<unsigned>(hardware, 4) - 1;
        std::vector<std::thread> threads;
        try {
            for (unsigned i = 0; i < helpers; ++i) threads.emplace_back(work);
        } catch (const std::system_error&) {
            // No thread to spare: this one takes the remaining passes.
        }
        work();
        for (auto& thread : threads) thread.join();
        refuseFound_ = refused;
        for (auto& pass : found) findings_.insert(findings_.end(), pass.begin(), pass.end());
    }

    // Each qualifying token is reported where it stands, so a repeated token is found at
    // every occurrence.
    void highEntropyPass(const char16_t* data, int32_t length) {
        int32_t tokenStart = 0;
        for (int32_t i = 0; i <= length; ++i) {
            if (i < length && !isSeparatorAt(data, length, i)) continue;
            // Fewer code units than the minimum means fewer characters too.
            if (i - tokenStart >= minEntropyTokenLength) considerToken(data, tokenStart, i);
            tokenStart = i + 1;
        }
    }

    void considerToken(const char16_t* data, int32_t start, int32_t end) {
        if (std::all_of(data + start, data + end, [](char16_t u) { return u >= 0x20 && u < 0x7f; })) {
            considerPrintableAsciiToken(data, start, end);
            return;
        }
        const auto bounds = clusterBounds(data, start, end);
        if (static_cast<int32_t>(bounds.size()) - 1 < minEntropyTokenLength) return;
        if (!(entropyOfClusters(data, bounds) > entropyThreshold)) return;
        if (!hasMixedCharset(data, bounds)) return;
        add(SecretKind::highEntropy, start, end, highEntropyConfidence);
    }

    // The same tests for a token of printable ASCII, where every character is one unit and
    // the classes are the ASCII letters and digits; large copies are mostly such tokens.
    void considerPrintableAsciiToken(const char16_t* data, int32_t start, int32_t end) {
        std::array<uint32_t, 0x80> counts{};
        for (const char16_t* u = data + start; u != data + end; ++u) ++counts[*u];
        const auto n = static_cast<double>(end - start);
        double entropy = 0;
        for (uint32_t count : counts) {
            if (count == 0) continue;
            const double p = static_cast<double>(count) / n;
            entropy -= p * std::log2(p);
        }
        if (!(entropy > entropyThreshold)) return;
        auto any = [&](char16_t from, char16_t to) {
            return std::any_of(counts.begin() + from, counts.begin() + to + 1, [](uint32_t c) { return c > 0; });
        };
        if (int(any(u'a', u'z')) + int(any(u'A', u'Z')) + int(any(u'0', u'9')) < 2) return;
        add(SecretKind::highEntropy, start, end, highEntropyConfidence);
    }

    const ScanText& text_;
    std::optional<bool> otpTrigger_;
    std::vector<RawFinding> findings_;
    bool refuseOnly_ = false;
    bool refuseFound_ = false;
};

bool overlaps(const RawFinding& a, const RawFinding& b) {
    return a.start < a.end && b.start < b.end && a.start < b.end && b.start < a.end;
}

// At any start only the most confident finding survives; one starting inside a kept finding
// is dropped even if it reaches further.
std::vector<RawFinding> dedupe(std::vector<RawFinding> findings) {
    std::stable_sort(findings.begin(), findings.end(), [](const RawFinding& a, const RawFinding& b) {
        if (a.start != b.start) return a.start < b.start;
        return a.confidence > b.confidence;
    });
    std::vector<RawFinding> kept;
    for (const auto& finding : findings) {
        if (kept.empty() || !overlaps(kept.back(), finding)) kept.push_back(finding);
    }
    return kept;
}

std::vector<RawFinding> dedupedFindings(const ScanText& text) {
    Collector collector(text);
    collector.run(false);
    return dedupe(std::move(collector.findings()));
}

// ---- large texts --------------------------------------------------------------------------

// A text longer than this is assessed in windows of about this many bytes.
constexpr std::size_t assessWindowBytes = std::size_t{4} << 20;

// holdsOtpTrigger over UTF-8 bytes: the phrases are ASCII, ASCII bytes are the same units in
// UTF-16, and no other byte (nor the U+FFFD an ill-formed one reads as) is an ASCII unit.
bool holdsAsciiOtpTrigger(std::string_view text) {
    auto fold = [](char c) -> char16_t {
        const auto u = static_cast<unsigned char>(c);
        return (u >= 'A' && u <= 'Z') ? static_cast<char16_t>(u + 32) : static_cast<char16_t>(u);
    };
    for (std::u16string_view phrase : otpTriggers) {
        auto hit = std::search(text.begin(), text.end(), phrase.begin(), phrase.end(),
                               [&](char a, char16_t b) { return fold(a) == b; });
        if (hit != text.end()) return true;
    }
    return false;
}

// Whether a window may end right before byte `at`: just after a line feed that separates
// tokens (not the second half of CR LF) and before an ASCII character (so no combining mark
// leans on the line feed). No pattern matches a line feed, so no finding crosses such a
// point; word boundaries there read as at the start or end of a text; the high-entropy
// pass splits tokens there; and UTF-8 decoding starts afresh at an ASCII byte.
bool isWindowCut(std::string_view text, std::size_t at) {
    if (at == 0 || at >= text.size() || text[at - 1] != '\n') return false;
    if (at >= 2 && text[at - 2] == '\r') return false;
    return static_cast<unsigned char>(text[at]) < 0x80;
}

// The end of the window that starts at `from`: the last cut in its second half, else the
// first cut after it, else the end of the text.
std::size_t assessWindowEnd(std::string_view text, std::size_t from) {
    const std::size_t limit = from + assessWindowBytes;
    if (limit >= text.size()) return text.size();
    for (std::size_t at = limit; at > from + assessWindowBytes / 2; --at) {
        if (isWindowCut(text, at)) return at;
    }
    for (std::size_t at = limit + 1; at < text.size(); ++at) {
        if (isWindowCut(text, at)) return at;
    }
    return text.size();
}

// ---- preview ------------------------------------------------------------------------------

constexpr std::u16string_view bullets6 = u"\u2022\u2022\u2022\u2022\u2022\u2022";
constexpr std::u16string_view cardMaskPrefix = u"\u2022\u2022\u2022\u2022 \u2022\u2022\u2022\u2022 \u2022\u2022\u2022\u2022 ";

void appendMask(std::u16string& out, const char16_t* data, const RawFinding& finding) {
    const auto bounds = clusterBounds(data, finding.start, finding.end);
    const std::size_t clusters = bounds.size() - 1;
    if (finding.kind == SecretKind::creditCard) {
        std::vector<std::size_t> numeric;
        for (std::size_t i = 0; i < clusters; ++i) {
            if (isNumeric(detect::firstCodePoint(data, bounds[i], bounds[i + 1]))) numeric.push_back(i);
        }
        out += cardMaskPrefix;
        const std::size_t from = numeric.size() > 4 ? numeric.size() - 4 : 0;
        for (std::size_t k = from; k < numeric.size(); ++k) {
            const std::size_t i = numeric[k];
            out.append(data + bounds[i], data + bounds[i + 1]);
        }
        return;
    }
    const std::size_t shown = std::min<std::size_t>(3, clusters);
    out.append(data + finding.start, data + bounds[shown]);
    out += bullets6;
}

// Where the private-key block whose begin boundary is `header` ends: after the matching end
// boundary (the same label), else at the end of the text.
int32_t keyBlockEnd(const ScanText& text, const RawFinding& header) {
    constexpr std::u16string_view begin = u"-----BEGIN ";
    const std::u16string_view units(text.data(), static_cast<std::size_t>(text.length()));
    const std::u16string_view boundary = units.substr(static_cast<std::size_t>(header.start),
                                                      static_cast<std::size_t>(header.end - header.start));
    std::u16string end = u"-----END ";
    end += boundary.substr(begin.size());  // "<label> PRIVATE KEY-----"
    const std::size_t at = units.find(end, static_cast<std::size_t>(header.end));
    return at == std::u16string_view::npos ? text.length() : static_cast<int32_t>(at + end.size());
}

// What a preview masks: the findings of a scan, except that a private key is masked as one
// block, from its begin boundary through its end boundary. The blocks come from the findings
// before de-duplication, so a header that lost to a token starting earlier still hides its
// key; a finding that reaches into a block stops where the block starts.
std::vector<RawFinding> previewMasks(const ScanText& text) {
    Collector collector(text);
    collector.run(false);
    std::vector<RawFinding> blocks;
    for (const RawFinding& f : collector.findings()) {
        if (f.kind != SecretKind::privateKeyPEM) continue;
        // Headers come in text order; one inside a block belongs to it. Each search ends where
        // its block ends, so the text is searched once in all.
        if (!blocks.empty() && f.start < blocks.back().end) continue;
        blocks.push_back({f.kind, f.start, keyBlockEnd(text, f), f.confidence});
    }
    std::vector<RawFinding> masks = dedupe(std::move(collector.findings()));
    if (blocks.empty()) return masks;
    for (RawFinding& f : masks) {
        const auto next = std::upper_bound(blocks.begin(), blocks.end(), f.start,
                                           [](int32_t start, const RawFinding& b) { return start < b.start; });
        if (next != blocks.end() && next->start < f.end) f.end = next->start;
    }
    masks.insert(masks.end(), blocks.begin(), blocks.end());
    // A block goes before a finding at its own start (its header); what starts inside a block
    // is passed over by the preview.
    std::stable_sort(masks.begin(), masks.end(), [](const RawFinding& a, const RawFinding& b) {
        return a.start != b.start ? a.start < b.start : a.end > b.end;
    });
    return masks;
}

// The masked text of a whole scanned text, newlines as spaces, with the source of every output
// unit: where in the scanned text it starts and where its source ends (a mask's units all come
// from their finding).
struct Redaction {
    std::u16string out;
    std::vector<int32_t> sourceStart;
    std::vector<int32_t> sourceEnd;
};

Redaction redact(const ScanText& scanText) {
    const char16_t* data = scanText.data();
    Redaction r;
    r.out.reserve(static_cast<std::size_t>(scanText.length()));
    auto copy = [&](int32_t from, int32_t to) {
        r.out.append(data + from, data + to);
        for (int32_t i = from; i < to; ++i) {
            r.sourceStart.push_back(i);
            r.sourceEnd.push_back(i + 1);
        }
    };
    int32_t cursor = 0;
    for (const auto& finding : previewMasks(scanText)) {
        if (finding.start < cursor) continue;
        copy(cursor, finding.start);
        appendMask(r.out, data, finding);
        r.sourceStart.resize(r.out.size(), finding.start);
        r.sourceEnd.resize(r.out.size(), finding.end);
        cursor = finding.end;
    }
    copy(cursor, scanText.length());
    std::replace(r.out.begin(), r.out.end(), u'\n', u' ');
    return r;
}

// End of the first `maxLength` clusters of the text, and how many there were.
std::pair<int32_t, std::size_t> clusterCut(const std::u16string& text, std::size_t maxLength) {
    GraphemeCursor clusters(text.data(), static_cast<int32_t>(text.size()));
    int32_t cut = 0;
    std::size_t n = 0;
    for (; n < maxLength; ++n) {
        const int32_t end = clusters.next();
        if (end < 0) break;
        cut = end;
    }
    return {cut, n};
}

// The last cluster boundary at or before `limit`.
int32_t clusterBoundaryAtOrBefore(const std::u16string& text, int32_t limit) {
    GraphemeCursor clusters(text.data(), static_cast<int32_t>(text.size()));
    int32_t last = 0;
    for (int32_t end = clusters.next(); end >= 0 && end <= limit; end = clusters.next()) last = end;
    return last;
}

std::size_t cutAtCodePoint(std::string_view text, std::size_t at) {
    while (at > 0 && at < text.size() && U8_IS_TRAIL(static_cast<uint8_t>(text[at]))) --at;
    return at;
}

}  // namespace

std::string detect::redactedPreviewOfWholeText(std::string_view text, std::size_t maxLength) {
    if (text.empty() || maxLength == 0) return {};
    const ScanText scanText(text);
    const Redaction r = redact(scanText);
    return toUtf8(r.out.data(), clusterCut(r.out, maxLength).first);
}

// A preview needs only the findings that can reach it, so only a window at the start of the
// text is scanned: at first the preview's likely extent plus the margin, doubled while the
// preview's last character comes from less than the margin before the window's end (masks
// shorten the text, so a preview may draw on much more than its own length), up to the
// window limit. Findings are assumed no longer than the margin; within it the result equals
// a scan of the whole text, except that one-time-code trigger phrases count only inside the
// window. A window that ends before the preview is complete shows nothing of its last margin.
std::string detect::redactedPreviewInWindows(std::string_view text, bool textEndsHere, std::size_t maxLength) {
    if (text.empty() || maxLength == 0) return {};
    constexpr std::size_t margin = SecretDetector::previewMargin;
    std::size_t window = std::min(text.size(), margin + 16 * maxLength);
    for (;;) {
        window = cutAtCodePoint(text, window);
        const bool whole = textEndsHere && window == text.size();
        const ScanText scanText(text.substr(0, window));
        const Redaction r = redact(scanText);
        const auto [cut, clusters] = clusterCut(r.out, maxLength);
        if (whole) return toUtf8(r.out.data(), cut);
        if (clusters == maxLength && cut > 0) {
            const auto consumed = scanText.byteOffset(r.sourceEnd[static_cast<std::size_t>(cut) - 1]);
            if (consumed && *consumed + margin <= window) return toUtf8(r.out.data(), cut);
        }
        if (window < text.size() && window < SecretDetector::previewWindowLimit) {
            window = std::min({text.size(), SecretDetector::previewWindowLimit, 2 * window});
            continue;
        }
        // No more text to look at: show nothing whose source lies in the window's last margin.
        const std::size_t limitBytes = window > margin ? window - margin : 0;
        const auto from = std::partition_point(r.sourceStart.begin(), r.sourceStart.begin() + cut, [&](int32_t start) {
            auto bytes = scanText.byteOffset(start);
            if (!bytes) bytes = scanText.byteOffset(start - 1);  // the trail unit of a pair
            return bytes && *bytes < limitBytes;
        });
        const auto kept = static_cast<int32_t>(from - r.sourceStart.begin());
        return toUtf8(r.out.data(), clusterBoundaryAtOrBefore(r.out, kept));
    }
}

std::vector<SecretFinding> SecretDetector::scan(std::string_view text) const {
    if (text.empty()) return {};
    const ScanText scanText(text);
    std::vector<SecretFinding> result;
    for (const auto& f : dedupedFindings(scanText)) {
        result.emplace_back(f.kind, TextRange{*scanText.byteOffset(f.start), *scanText.byteOffset(f.end)}, f.confidence);
    }
    return result;
}

bool SecretDetector::containsRefuseWorthy(std::string_view text) const {
    if (text.empty()) return false;
    const ScanText scanText(text);
    Collector collector(scanText);
    collector.run(true);
    return collector.refuseFound();
}

std::string SecretDetector::redactedPreview(std::string_view text, std::size_t maxLength) const {
    return detect::redactedPreviewInWindows(text, /*textEndsHere=*/true, maxLength);
}

std::string SecretDetector::redactedPreviewOfPrefix(std::string_view prefix, std::size_t maxLength) const {
    return detect::redactedPreviewInWindows(prefix, /*textEndsHere=*/false, maxLength);
}

SecretDetector::Assessment SecretDetector::assess(std::string_view text) const {
    Assessment result;
    if (text.empty()) return result;
    // A large copy is scanned a window at a time, so its UTF-16 form never exists whole; the
    // windows end at line breaks, which no finding spans (see assessWindowEnd). The trigger
    // phrases of one-time codes count anywhere in the text, as in one scan of all of it.
    const bool windowed = text.size() > assessWindowBytes;
    const std::optional<bool> otpTrigger =
        windowed ? std::optional<bool>(holdsAsciiOtpTrigger(text)) : std::nullopt;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t to = windowed ? assessWindowEnd(text, from) : text.size();
        const ScanText scanText(text.substr(from, to - from));
        Collector collector(scanText, otpTrigger);
        // Once some finding is known, only a refuse-worthy one can change the answer.
        collector.run(result.hasFindings);
        // De-duplication keeps the first finding of any non-empty list, so findings exist
        // exactly when the raw list is not empty.
        result.hasFindings = result.hasFindings || !collector.findings().empty();
        result.refuseWorthy = collector.refuseFound() ||
                              std::any_of(collector.findings().begin(), collector.findings().end(),
                                          [](const RawFinding& f) { return isRefuseWorthy(f.kind, f.confidence); });
        if (result.refuseWorthy) break;
        from = to;
    }
    return result;
}

double SecretDetector::shannonEntropy(std::string_view text) {
    const ScanText scanText(text);
    return entropyOfClusters(scanText.data(), clusterBounds(scanText.data(), 0, scanText.length()));
}

bool SecretDetector::luhnValid(std::string_view text) {
    const ScanText scanText(text);
    return luhnValidUnits(scanText.data(), scanText.length());
}

}  // namespace tovra
