/*
 * Settles each paste request by the switches in force when it is posted, or parks it in a queue
 * while a trusted keyboard has modifiers held. Both ways of ending that wait empty the queue: one
 * sends each request through post(), the other reports modifiersHeld without asking stillWanted.
 */
#include "platform/fake/FakeSyntheticKeyboard.h"

namespace tovra {

void FakeSyntheticKeyboard::requestTrust() {
    ++trustRequests_;
    if (grantOnRequest_) trusted_ = true;
}

void FakeSyntheticKeyboard::postPaste(std::function<void(KeystrokeOutcome)> done, std::function<bool()> stillWanted) {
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
    // The queue is emptied before any callback runs, so a callback that calls postPaste() can add
    // to waiting_ without disturbing this loop.
    std::vector<Waiting> waiting = std::move(waiting_);
    waiting_.clear();
    for (const Waiting& keystroke : waiting) post(keystroke);
}

void FakeSyntheticKeyboard::modifierWaitRunsOut() {
    std::vector<Waiting> waiting = std::move(waiting_);
    waiting_.clear();
    for (const Waiting& keystroke : waiting) {
        if (keystroke.done) keystroke.done(KeystrokeOutcome::modifiersHeld);
    }
}

void FakeSyntheticKeyboard::post(const Waiting& keystroke) {
    KeystrokeOutcome outcome = KeystrokeOutcome::posted;
    // Failure is decided first, so stillWanted is not asked when the keystroke could not be posted
    // anyway.
    if (!trusted_ || postFails_) {
        outcome = KeystrokeOutcome::failed;
    } else if (keystroke.stillWanted && !keystroke.stillWanted()) {
        outcome = KeystrokeOutcome::calledOff;
    }
    if (outcome == KeystrokeOutcome::posted) {
        ++pastesPosted_;
        if (onPost_) onPost_();
    }
    if (keystroke.done) keystroke.done(outcome);
}

}  // namespace tovra
