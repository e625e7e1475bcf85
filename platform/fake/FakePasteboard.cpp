/*
 * Models the clipboard as one list of items and a change count that moves with each finished copy
 * and each successful write. A slow copy is parked, and whenRead callbacks queue up, until
 * finishSlowCopy() sends it through the ordinary copy path. A successful write in the meantime
 * discards the parked copy and answers the queue with the written items.
 */
#include "platform/fake/FakePasteboard.h"

#include <utility>

namespace tovra {

void FakePasteboard::copyFromOtherApplication(std::vector<PasteboardItem> items, std::uint64_t owner) {
    content_ = std::move(items);
    leftOutOverLimit_.reset();
    owner_ = owner;
    ++changeCount_;
    holdsOwnWrite_ = false;
}

void FakePasteboard::copyTooLargeTextFromOtherApplication(std::size_t limit) {
    copyFromOtherApplication({{PasteboardEntry{"public.utf8-plain-text", Bytes{}}}});
    // Set after the copy, which clears the limit.
    leftOutOverLimit_ = limit;
}

void FakePasteboard::copyTextFromOtherApplication(std::string_view text, std::uint64_t owner) {
    copyFromOtherApplication({textItem(text)}, owner);
}

PasteboardItem FakePasteboard::textItem(std::string_view text) {
    return {PasteboardEntry{"public.utf8-plain-text", Bytes(text.begin(), text.end())}};
}

void FakePasteboard::copySlowlyFromOtherApplication(std::vector<PasteboardItem> items) {
    slowCopy_ = std::move(items);
    holdsOwnWrite_ = false;  // the other application owns the clipboard before it is read
}

void FakePasteboard::finishSlowCopy() {
    if (!slowCopy_) return;
    // The moved-from optional still counts as filled; answerWaiting() empties it.
    copyFromOtherApplication(std::move(*slowCopy_));
    answerWaiting();
}

void FakePasteboard::answerWaiting() {
    // Both the parked copy and the queue are cleared before any callback runs, so a callback that
    // calls whenRead again is answered at once and does not grow the list being walked.
    slowCopy_.reset();
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& done : waiting) done(visibleContent());
}

PasteboardContent FakePasteboard::visibleContent() const {
    // Null stands for a failed read; an empty clipboard gives an empty list.
    if (readFails_) return nullptr;
    return std::make_shared<const std::vector<PasteboardItem>>(content_);
}

void FakePasteboard::whenRead(std::function<void(PasteboardContent)> done) {
    ++readWaits_;
    if (slowCopy_) {
        waiting_.push_back(std::move(done));
        return;
    }
    done(visibleContent());
}

std::int64_t FakePasteboard::changeCount() {
    ++changeCountReads_;
    return changeCount_;
}

PasteboardContent FakePasteboard::sharedItems() {
    ++itemReads_;
    return visibleContent();
}

bool FakePasteboard::writeItems(const std::vector<PasteboardItem>& items) {
    if (writeFails_) {
        ++failedWrites_;
        return false;
    }
    content_ = items;
    leftOutOverLimit_.reset();
    owner_ = 0;
    ++changeCount_;
    writes_.push_back(items);
    holdsOwnWrite_ = true;
    // Our own content replaces whatever was still being read.
    if (slowCopy_) answerWaiting();
    return true;
}

}  // namespace tovra
