/*
 * Tests a grab against the scripted refusals, in the order unavailable, unknown key, held
 * elsewhere, and keeps what passes in a map ordered by ID. The same chord can be grabbed twice; a
 * press then runs only the grab with the lower ID.
 */
#include "platform/fake/FakeKeyGrabber.h"

#include <algorithm>

namespace tovra {

KeyGrabResult FakeKeyGrabber::grab(const KeyChord& chord, std::function<void()> onRelease) {
    ++attempts_;
    if (!available_) return {0, KeyGrabError::unavailable};
    if (std::find(unknownKeys_.begin(), unknownKeys_.end(), chord.key) != unknownKeys_.end()) {
        return {0, KeyGrabError::unknownKey};
    }
    if (std::find(heldElsewhere_.begin(), heldElsewhere_.end(), chord) != heldElsewhere_.end()) {
        return {0, KeyGrabError::heldByAnotherClient};
    }
    // IDs start at 1, which leaves 0 for the refusals above.
    const GrabID id = nextID_++;
    grabs_.emplace(id, Grab{chord, std::move(onRelease)});
    return {id, KeyGrabError::none};
}

void FakeKeyGrabber::ungrab(GrabID id) { grabs_.erase(id); }

bool FakeKeyGrabber::pressAndRelease(const KeyChord& chord) {
    for (const auto& [id, grab] : grabs_) {
        if (grab.chord != chord) continue;
        // A copy: the callback may ungrab itself.
        const std::function<void()> callback = grab.onRelease;
        // The loop must not continue after this call, because the callback may have erased the
        // entry it stands on.
        if (callback) callback();
        return true;
    }
    return false;
}

std::vector<KeyChord> FakeKeyGrabber::grabbedChords() const {
    std::vector<KeyChord> out;
    for (const auto& [id, grab] : grabs_) out.push_back(grab.chord);
    return out;
}

bool FakeKeyGrabber::isGrabbed(const KeyChord& chord) const {
    return std::any_of(grabs_.begin(), grabs_.end(), [&](const auto& entry) { return entry.second.chord == chord; });
}

}  // namespace tovra
