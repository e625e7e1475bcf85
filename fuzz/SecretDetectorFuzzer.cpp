// Any bytes as copied text through the secret detector. The first byte picks the preview
// length; the rest is the text.
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "detect/SecretDetector.h"
#include "fuzz/FuzzCheck.h"

namespace {

std::size_t graphemeCount(const std::string& utf8) {
    UErrorCode status = U_ZERO_ERROR;
    // Built on the first call and reused by later ones, which is why each call must set its own
    // text before moving the iterator.
    static const std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
    breaks->setText(text);
    std::size_t count = 0;
    // Each successful next() ends one grapheme cluster, so empty text counts 0 and a letter with a
    // combining accent counts 1.
    for (breaks->first(); breaks->next() != icu::BreakIterator::DONE;) ++count;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // Remainders 0 to 62 are the length itself and 63 stands for 280: byte 65 gives 1, byte 127
    // gives 280.
    const std::size_t maxLength = data[0] % 64 == 63 ? 280 : data[0] % 64;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    const tovra::SecretDetector detector;
    const auto findings = detector.scan(text);
    std::size_t previousStart = 0;
    for (const auto& finding : findings) {
        const auto range = finding.range();
        TOVRA_FUZZ_CHECK(range.start < range.end);
        TOVRA_FUZZ_CHECK(range.end <= text.size());
        // Findings must come ordered by start; two may share a start, since only a step backwards
        // aborts.
        TOVRA_FUZZ_CHECK(range.start >= previousStart);
        TOVRA_FUZZ_CHECK(finding.confidence() > 0.0 && finding.confidence() <= 1.0);
        previousStart = range.start;
    }
    (void)detector.containsRefuseWorthy(text);

    const std::string preview = detector.redactedPreview(text, maxLength);
    // Checked before counting, because fromUTF8 would turn malformed bytes into replacement
    // characters and hide them.
    TOVRA_FUZZ_CHECK(tovra::fuzz::wellFormedUtf8(preview));
    TOVRA_FUZZ_CHECK(graphemeCount(preview) <= maxLength);
    return 0;
}
