#include "platform/fake/FakeSyntheticKeyboard.h"

namespace tovra {

void FakeSyntheticKeyboard::requestTrust() {
    ++trustRequests_;
    if (grantOnRequest_) trusted_ = true;
}

void FakeSyntheticKeyboard::postPaste(std::function<void(bool posted)> done, std::function<bool()> stillWanted) {
    ++pasteAttempts_;
    Waiting keystroke{std::move(done), std::move(stillWanted)};
    if (modifiersHeld_ && trusted_) {
        waiting_.push_back(std::move(keystroke));
        return;
    }
    post(keystroke);
}

void FakeSyntheticKeyboard::releaseModifiers() {
    modifiersHeld_ = false;
    std::vector<Waiting> waiting = std::move(waiting_);
    waiting_.clear();
    for (const Waiting& keystroke : waiting) post(keystroke);
}

void FakeSyntheticKeyboard::post(const Waiting& keystroke) {
    const bool posted = trusted_ && !postFails_ && (!keystroke.stillWanted || keystroke.stillWanted());
    if (posted) {
        ++pastesPosted_;
        if (onPost_) onPost_();
    }
    if (keystroke.done) keystroke.done(posted);
}

}  // namespace tovra
