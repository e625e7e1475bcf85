// The detector's compiled patterns and the bounded loop that runs them.
#include <unicode/regex.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "detect/RegexScan.h"
#include "detect/SecretDetector.h"
#include "detect/TokenPattern.h"

namespace tovra {
namespace {

const icu::RegexPattern* compile(const char16_t* source) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    icu::RegexPattern* pattern = icu::RegexPattern::compile(icu::UnicodeString(source), 0, parseError, status);
    if (U_FAILURE(status) || pattern == nullptr) {
        // The patterns are fixed; failing to compile one is a build defect, not a run-time state.
        std::fprintf(stderr, "tovra: secret pattern does not compile (%s) at offset %d\n", u_errorName(status),
                     parseError.offset);
        std::abort();
    }
    return pattern;
}

struct Patterns {
    std::vector<SecretDetector::Rule> rules;
    // Per rule, the same pattern matched in linear time where a backtracking engine takes
    // quadratic time (see TokenPattern); null where ICU's matching is linear already.
    std::vector<const detect::TokenPattern*> linear;
    const icu::RegexPattern* creditCard;
    const icu::RegexPattern* otp;
    std::set<SecretKind> refuseKinds;
};

// The rules matched without a backtracking engine, in the order of the rules, as their patterns
// above say them. Only the web token needs it: the dot its first segments must end on is the
// one thing a run of candidates can lack. In the other rules a candidate inside another's run
// makes a word boundary there, so the outer candidate matches, and a miss costs its run once.
std::vector<const detect::TokenPattern*> linearRules() {
    using Pattern = detect::TokenPattern;
    const auto base64url = Pattern::CharClass::of("A-Za-z0-9_-");
    auto* jwt = new Pattern(u"eyJ", {{base64url, 8, u'.'}, {base64url, 8, u'.'}, {base64url, 8, 0}});
    return {nullptr, nullptr, nullptr, nullptr, nullptr, jwt, nullptr, nullptr};
}

// Built on first use (thread-safe static initialisation) and never destroyed, so threads still
// scanning while the process exits never see them go.
const Patterns& patterns() {
    static const Patterns* shared = [] {
        auto* p = new Patterns;
        p->rules = {
            // RFC 7468 private-key headers: plain, algorithm-specific and encrypted.
            {SecretKind::privateKeyPEM, compile(u"-----BEGIN (?:[A-Z0-9 ]+ )?PRIVATE KEY-----"), 0.99},
            // Long-term (AKIA) and temporary (ASIA) access key identifiers.
            {SecretKind::awsAccessKey, compile(u"\\b(?:AKIA|ASIA)[A-Z0-9]{16}\\b"), 0.95},
            // ghp_ personal, gho_ OAuth, ghu_ user-to-server, ghs_ server-to-server, ghr_ refresh;
            // github_pat_ fine-grained personal tokens (22 characters, an underscore, 59 more).
            {SecretKind::githubToken,
             compile(u"\\b(?:gh[pousr]_[A-Za-z0-9]{36,}|github_pat_[A-Za-z0-9]{22,}_[A-Za-z0-9]{36,})\\b"), 0.95},
            // xoxb bot, xoxa app, xoxp user, xoxr refresh, xoxs session.
            {SecretKind::slackToken, compile(u"\\bxox[baprs]-[A-Za-z0-9-]{10,}\\b"), 0.92},
            {SecretKind::googleAPIKey, compile(u"\\bAIza[A-Za-z0-9_-]{35}\\b"), 0.90},
            {SecretKind::jwt, compile(u"\\beyJ[A-Za-z0-9_-]{8,}\\.[A-Za-z0-9_-]{8,}\\.[A-Za-z0-9_-]{8,}\\b"), 0.85},
            // Project, service-account and admin keys (sk-proj-…, with hyphens and underscores),
            // and the older sk-… form.
            {SecretKind::openAIKey,
             compile(u"\\bsk-(?:(?:proj|svcacct|admin)-[A-Za-z0-9_-]{20,}|[A-Za-z0-9]{20,})\\b"), 0.82},
            {SecretKind::ssn, compile(u"\\b\\d{3}-\\d{2}-\\d{4}\\b"), 0.65},
        };
        p->linear = linearRules();
        p->creditCard = compile(u"\\b\\d(?:[ -]?\\d){12,18}\\b");
        p->otp = compile(u"\\b\\d{6,8}\\b");
        p->refuseKinds = {SecretKind::awsAccessKey, SecretKind::githubToken,  SecretKind::openAIKey,
                         SecretKind::slackToken,   SecretKind::googleAPIKey, SecretKind::jwt,
                         SecretKind::privateKeyPEM, SecretKind::creditCard};
        return p;
    }();
    return *shared;
}

// ICU counts match steps in ticks of this many steps.
constexpr int64_t stepsPerTick = 10'000;
constexpr int64_t fixedTicks = 100;

struct Budget {
    int64_t ticksLeft;
};

UBool U_CALLCONV spendTick(const void* context, int32_t /*steps*/) {
    auto* budget = static_cast<Budget*>(const_cast<void*>(context));
    return --budget->ticksLeft > 0;
}

}  // namespace

const std::vector<SecretDetector::Rule>& SecretDetector::rules() { return patterns().rules; }
const icu::RegexPattern& SecretDetector::creditCardRegex() { return *patterns().creditCard; }
const icu::RegexPattern& SecretDetector::otpRegex() { return *patterns().otp; }
const std::set<SecretKind>& SecretDetector::refuseKinds() { return patterns().refuseKinds; }

namespace detect {

void forEachRuleMatch(std::size_t rule, const ScanText& text, const std::function<bool(int32_t, int32_t)>& onMatch) {
    if (const TokenPattern* linear = patterns().linear[rule]) {
        linear->forEachMatch(text, onMatch);
        return;
    }
    forEachMatch(*patterns().rules[rule].regex, text, onMatch);
}

void forEachMatch(const icu::RegexPattern& pattern, const ScanText& text,
                  const std::function<bool(int32_t, int32_t)>& onMatch) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(text.string(), status));
    if (U_FAILURE(status) || !matcher) return;

    // One budget for the whole scan of this pattern: ICU's own time limit bounds each find,
    // the callback bounds their sum.
    const int64_t ticks = fixedTicks + static_cast<int64_t>(text.length()) * detect::matchStepsPerUnit / stepsPerTick;
    const auto limit = static_cast<int32_t>(std::min<int64_t>(ticks, std::numeric_limits<int32_t>::max()));
    Budget budget{ticks};
    matcher->setTimeLimit(limit, status);
    matcher->setMatchCallback(&spendTick, &budget, status);
    if (U_FAILURE(status)) return;

    while (matcher->find(status) && U_SUCCESS(status)) {
        const int32_t start = matcher->start(status);
        const int32_t end = matcher->end(status);
        if (U_FAILURE(status)) return;
        if (!onMatch(start, end)) return;
    }
}

}  // namespace detect
}  // namespace tovra
