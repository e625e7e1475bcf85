#include "platform/fake/FakePasteboard.h"

#include <utility>

namespace tovra {

void FakePasteboard::copyFromOtherApplication(std::vector<PasteboardItem> items) {
    content_ = std::move(items);
    ++changeCount_;
}

void FakePasteboard::copyTextFromOtherApplication(std::string_view text) {
    copyFromOtherApplication({textItem(text)});
}

PasteboardItem FakePasteboard::textItem(std::string_view text) {
    return {PasteboardEntry{"public.utf8-plain-text", Bytes(text.begin(), text.end())}};
}

std::int64_t FakePasteboard::changeCount() {
    ++changeCountReads_;
    return changeCount_;
}

std::optional<std::vector<PasteboardItem>> FakePasteboard::items() {
    ++itemReads_;
    if (readFails_) return std::nullopt;
    return content_;
}

bool FakePasteboard::writeItems(const std::vector<PasteboardItem>& items) {
    if (writeFails_) {
        ++failedWrites_;
        return false;
    }
    content_ = items;
    ++changeCount_;
    writes_.push_back(items);
    return true;
}

}  // namespace tovra
