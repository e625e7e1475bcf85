#include "platform/fake/FakeSyntheticKeyboard.h"

namespace tovra {

void FakeSyntheticKeyboard::requestTrust() {
    ++trustRequests_;
    if (grantOnRequest_) trusted_ = true;
}

void FakeSyntheticKeyboard::postPaste(std::function<void(bool posted)> done) {
    ++pasteAttempts_;
    const bool posted = trusted_ && !postFails_;
    if (posted) {
        ++pastesPosted_;
        if (onPost_) onPost_();
    }
    if (done) done(posted);
}

}  // namespace tovra
