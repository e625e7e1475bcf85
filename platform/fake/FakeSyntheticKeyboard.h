#pragma once
#include <functional>
#include <vector>

#include "platform/SyntheticKeyboard.h"

namespace tovra {

// A keyboard that records every paste keystroke instead of posting it. Main thread only.
class FakeSyntheticKeyboard final : public SyntheticKeyboard {
public:
    FakeSyntheticKeyboard() = default;

    // SyntheticKeyboard
    bool isTrusted() override { return trusted_; }
    void requestTrust() override;
    void openTrustSettings() override { ++settingsOpened_; }
    void postPaste(std::function<void(KeystrokeOutcome)> done = {}, std::function<bool()> stillWanted = {}) override;

    // Switches. trusted (default false, as on a fresh system); grantOnRequest: requestTrust
    // makes the keyboard trusted, as a user who accepts the prompt; postFails: a trusted
    // keyboard still fails to post (the display went away).
    void setTrusted(bool trusted) { trusted_ = trusted; }
    void setGrantOnRequest(bool grant) { grantOnRequest_ = grant; }
    void setPostFails(bool fails) { postFails_ = fails; }
    // Called at the moment a keystroke is posted, e.g. to note which application had focus.
    void setOnPost(std::function<void()> onPost) { onPost_ = std::move(onPost); }
    // A user still holding the modifiers of a shortcut: keystrokes wait until
    // releaseModifiers(), which posts them in order (each asked whether it is still wanted),
    // or until the wait for them runs out with the keys still down (modifierWaitRunsOut(),
    // which posts none of them).
    void holdModifiers() { modifiersHeld_ = true; }
    void releaseModifiers();
    void modifierWaitRunsOut();
    int keystrokesWaiting() const { return static_cast<int>(waiting_.size()); }

    // Recording.
    int pastesPosted() const { return pastesPosted_; }
    int pasteAttempts() const { return pasteAttempts_; }
    int trustRequests() const { return trustRequests_; }
    int settingsOpened() const { return settingsOpened_; }

private:
    struct Waiting {
        std::function<void(KeystrokeOutcome)> done;
        std::function<bool()> stillWanted;
    };
    void post(const Waiting& keystroke);

    bool trusted_ = false;
    bool modifiersHeld_ = false;
    std::vector<Waiting> waiting_;
    bool grantOnRequest_ = false;
    bool postFails_ = false;
    std::function<void()> onPost_;
    int pastesPosted_ = 0;
    int pasteAttempts_ = 0;
    int trustRequests_ = 0;
    int settingsOpened_ = 0;
};

}  // namespace tovra
