#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <vector>

#include "platform/KeyGrabber.h"

namespace tovra {

// Grabs held in memory; a test presses and releases combinations by hand. Main thread only.
class FakeKeyGrabber final : public KeyGrabber {
public:
    // KeyGrabber
    bool isAvailable() const override { return available_; }
    KeyGrabResult grab(const KeyChord& chord, std::function<void()> onRelease) override;
    void ungrab(GrabID id) override;

    // Switches: no display at all; a combination another program holds; a key this keyboard
    // lacks.
    void setAvailable(bool available) { available_ = available; }
    void holdElsewhere(const KeyChord& chord) { heldElsewhere_.push_back(chord); }
    void setUnknownKey(int key) { unknownKeys_.push_back(key); }

    // The user presses and releases `chord`: the callback of the grab holding it runs.
    // Answers whether a grab held it.
    bool pressAndRelease(const KeyChord& chord);

    // Recording.
    std::vector<KeyChord> grabbedChords() const;
    bool isGrabbed(const KeyChord& chord) const;
    std::size_t grabCount() const { return grabs_.size(); }
    int grabAttempts() const { return attempts_; }

private:
    struct Grab {
        KeyChord chord;
        std::function<void()> onRelease;
    };
    bool available_ = true;
    std::vector<KeyChord> heldElsewhere_;
    std::vector<int> unknownKeys_;
    std::map<GrabID, Grab> grabs_;
    GrabID nextID_ = 1;
    int attempts_ = 0;
};

}  // namespace tovra
