// Secret scanning throughput over 1 MB of mixed clipboard text (beside one ICU pattern's pass
// over the same text, measured in the same run), and the cost of the preview
// path the controller takes for every listed clip that held a secret (a 280-character text
// redacted and cut to 280 characters).
#include <benchmark/benchmark.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "detect/SecretDetector.h"

namespace tovra::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Deterministic mixed text: prose, code, logs with numbers, URLs, Base64 blobs, non-Latin
// text and, now and then, a credential, a card number or a one-time code.
std::string mixedText(std::size_t bytes, unsigned seed) {
    // The standard fixes mt19937's sequence for a given seed. Taking remainders avoids the
    // distribution classes, whose results differ between standard libraries.
    std::mt19937 rng(seed);
    const char* alnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    auto randomToken = [&](std::size_t n) {
        std::string t;
        // 62 is the length of alnum: 26 capitals, 26 small letters and 10 digits. The two must
        // stay in step.
        for (std::size_t i = 0; i < n; ++i) t += alnum[rng() % 62];
        return t;
    };
    const std::vector<std::string> prose{
        "The quick brown fox jumps over the lazy dog while the build runs again. ",
        "Meeting moved to 14:30; bring the Q3 figures and the draft for review.\n",
        "Caf\u00e9 cr\u00e8me, na\u00efve r\u00e9sum\u00e9 \u2014 \u0417\u0434\u0440\u0430\u0432\u0441\u0442\u0432\u0443\u0439\u0442\u0435, "
        "\u4e16\u754c \U0001F600\n",
        "for (int i = 0; i < count; ++i) { total += values[i] * weights[i]; }\n",
        "2026-12-13 14:03:28 INFO request id=48213 took 125 ms status=200\n",
        "https://example.com/search?q=clipboard+manager&utm_source=news&page=2\n",
        "Order 123456 ships on Monday, call 555-0134 with questions.\r\n",
    };
    std::string out;
    // Whole pieces are appended until the length is reached, so the text usually runs a little
    // past the requested bytes. Callers use text.size() for their rates.
    while (out.size() < bytes) {
        // Cases 0 to 5 each come up about once in 20 pieces, and the other 14 in 20 are drawn from
        // prose.
        switch (rng() % 20) {
        case 0: out += "export AWS_KEY=AKIA" + randomToken(16) + "\n"; break;
        case 1: out += "token ghp_" + randomToken(36) + " here\n"; break;
        case 2: out += "card 4111 1111 1111 1111 exp 12/29\n"; break;
        case 3: out += "Your verification code is 482913.\n"; break;
        case 4: out += "blob " + randomToken(64) + "==\n"; break;
        case 5: out += "jwt eyJ" + randomToken(20) + "." + randomToken(30) + "." + randomToken(24) + "\n"; break;
        default: out += prose[rng() % prose.size()]; break;
        }
    }
    return out;
}

// Each benchmark leaves its result here for main to print after the run. The library may call a
// benchmark function several times while it settles the iteration count, and the last call's value
// stands. A field still at 0 means its benchmark didn't finish or was filtered out. The MBps
// fields count units of 2^20 bytes.
struct Figures {
    double scanMBps = 0;
    double refuseMBps = 0;
    double previewMicros = 0;
    double previewScanMicros = 0;
    double regexPassMBps = 0;
} figures;

// Built on first use and then shared, so the scans and the ICU reference read identical text.
// Callers fetch it before their timed loop, which keeps the generation out of the figures.
const std::string& megabyte() {
    static const std::string text = mixedText(1 << 20, 7);
    return text;
}

// The first 280 characters of mixed text, as the vault stores a clip's preview.
const std::vector<std::string>& previews() {
    // 64 seeds give 64 different mixes, so a preview figure doesn't hang on what one text happens
    // to contain.
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> out;
        for (unsigned seed = 0; seed < 64; ++seed) {
            const std::string text = mixedText(4096, seed);
            std::size_t bytes = 0, chars = 0;
            while (bytes < text.size() && chars < 280) {
                const auto c = static_cast<unsigned char>(text[bytes]);
                // The lead byte gives the length of a UTF-8 character: 0xC3 (as in é) takes 2
                // bytes, 0xE2 (the dash) 3 and 0xF0 (the emoji) 4. Stepping by whole characters
                // means the cut below never splits one, and 280 counts code points, not bytes.
                bytes += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
                ++chars;
            }
            out.push_back(text.substr(0, bytes));
        }
        return out;
    }();
    return texts;
}

// Runs the benchmark loop and returns the mean wall-clock seconds per pass, which the library's
// own report doesn't hand back to the function. The clock starts here, so whatever the caller
// prepared beforehand isn't counted.
template <typename F>
double secondsPerIteration(benchmark::State& state, F&& body) {
    const auto start = Clock::now();
    for (auto _ : state) body();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return seconds / static_cast<double>(state.iterations());
}

void scanMegabyte(benchmark::State& state) {
    const SecretDetector detector;
    const auto& text = megabyte();
    const double s = secondsPerIteration(state, [&] { benchmark::DoNotOptimize(detector.scan(text)); });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    // Bytes become units of 2^20 and are divided by the seconds of one pass: 1 MB in 0.02 s gives
    // 50.
    figures.scanMBps = static_cast<double>(text.size()) / (1 << 20) / s;
}

void refuseMegabyte(benchmark::State& state) {
    const SecretDetector detector;
    // Without a refuse-worthy secret, so the whole text is looked at.
    std::string text = megabyte();
    // Overwriting a marker's first character breaks it without changing the text's length: "AKIA"
    // becomes "xKIA". The next find can start at the same position because the marker no longer
    // matches there. The text is a copy, so the one shared through megabyte() keeps its markers
    // for the other benchmarks.
    for (const char* marker : {"AKIA", "ghp_", "4111 ", "eyJ"}) {
        for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) text[at] = 'x';
    }
    const double s = secondsPerIteration(state, [&] { benchmark::DoNotOptimize(detector.containsRefuseWorthy(text)); });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    figures.refuseMBps = static_cast<double>(text.size()) / (1 << 20) / s;
}

// Cycles through the 64 previews, so the figure is an average over them.
void redactPreview(benchmark::State& state) {
    const SecretDetector detector;
    const auto& texts = previews();
    std::size_t i = 0;
    const double s = secondsPerIteration(state, [&] {
        benchmark::DoNotOptimize(detector.redactedPreview(texts[i++ % texts.size()], 280));
    });
    figures.previewMicros = s * 1e6;
}

// Runs scan alone on the same texts as redactPreview, so the two figures can be set side by side.
void scanPreview(benchmark::State& state) {
    const SecretDetector detector;
    const auto& texts = previews();
    std::size_t i = 0;
    const double s = secondsPerIteration(state, [&] { benchmark::DoNotOptimize(detector.scan(texts[i++ % texts.size()])); });
    figures.previewScanMicros = s * 1e6;
}

// The reference for the scans: one ICU pattern (long tokens) over the same megabyte, with the
// UTF-16 conversion every ICU match needs; what a single-rule scan of the text would cost.
void oneRegexPass(benchmark::State& state) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(icu::UnicodeString(u"[A-Za-z0-9+/=_\\-]{20,}"), 0, status));
    // ICU reports failure through the status, not by throwing. Returning here leaves regexPassMBps
    // at 0, which main's ratio guards against.
    if (U_FAILURE(status)) {
        state.SkipWithError("the reference pattern does not compile");
        return;
    }
    const auto& text = megabyte();
    const double s = secondsPerIteration(state, [&] {
        UErrorCode matchStatus = U_ZERO_ERROR;
        // The matcher keeps a reference to this string instead of copying it, so the string has to
        // be declared first and outlive it. Converting inside the loop makes the conversion part
        // of the measured cost, while the pattern is compiled once outside.
        const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
        const std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(unicode, matchStatus));
        int matches = 0;
        while (U_SUCCESS(matchStatus) && matcher->find()) ++matches;
        benchmark::DoNotOptimize(matches);
    });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    // Counted in UTF-8 bytes like the scans, not in UTF-16 units, so the ratios in main compare
    // the same amount of text.
    figures.regexPassMBps = static_cast<double>(text.size()) / (1 << 20) / s;
}

}  // namespace
}  // namespace tovra::bench

// Each benchmark writes its own field of figures, so their order doesn't affect the summary. The
// units only change the library's console table.
BENCHMARK(tovra::bench::oneRegexPass)->Unit(benchmark::kMillisecond);
BENCHMARK(tovra::bench::scanMegabyte)->Unit(benchmark::kMillisecond);
BENCHMARK(tovra::bench::refuseMegabyte)->Unit(benchmark::kMillisecond);
BENCHMARK(tovra::bench::redactPreview)->Unit(benchmark::kMicrosecond);
BENCHMARK(tovra::bench::scanPreview)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Read only after the benchmarks have run, since they fill it in.
    const auto& f = tovra::bench::figures;
    std::printf("\nsecret detector\n");
    std::printf("  scan, 1 MB mixed text                 %8.1f MB/s\n", f.scanMBps);
    std::printf("  containsRefuseWorthy, 1 MB            %8.1f MB/s\n", f.refuseMBps);
    std::printf("  redactedPreview, 280-character text   %8.1f us per preview\n", f.previewMicros);
    std::printf("  scan, 280-character text              %8.1f us per preview\n", f.previewScanMicros);
    std::printf("  one ICU pattern over the same 1 MB    %8.1f MB/s (reference)\n", f.regexPassMBps);
    // The same figures for bench/run.sh's table, in MB of 10^6 bytes like the others there.
    const auto decimal = [](double mebibytesPerSecond) { return mebibytesPerSecond * 1.048576; };
    char reference[96];
    std::snprintf(reference, sizeof reference, "one ICU pattern pass %.1f MB/s", decimal(f.regexPassMBps));
    // Both rates are still in units of 2^20 bytes, so the factor to 10^6 would cancel out. If the
    // reference didn't run, the ratio is 0 instead of a division by zero.
    const auto ratio = [&](double mbps) { return f.regexPassMBps > 0 ? mbps / f.regexPassMBps : 0.0; };
    // The printed rate is converted, so 100 in the table above appears here as 104.9. The last two
    // columns are "-" because these figures have no target.
    std::printf("FIGURE|secret scan, 1 MB mixed text|%.1f MB/s|%s|%.2f|-|-\n", decimal(f.scanMBps), reference,
                ratio(f.scanMBps));
    std::printf("FIGURE|containsRefuseWorthy, 1 MB mixed text|%.1f MB/s|%s|%.2f|-|-\n", decimal(f.refuseMBps),
                reference, ratio(f.refuseMBps));
    std::printf("FIGURE|redactedPreview, 280 characters|%.1f us|-|-|-|-\n", f.previewMicros);
    return 0;
}
