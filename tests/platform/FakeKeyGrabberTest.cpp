/*
 * Checks the fake key grabber and the fake pointer source. A grab ties a chord to a callback until
 * it is released, and refusals are set up beforehand; the pointer holds its state until it is
 * moved or lost.
 */
#include <gtest/gtest.h>

#include "platform/fake/FakeKeyGrabber.h"
#include "platform/fake/FakePointerSource.h"

namespace tovra {
namespace {

constexpr int kKeyV = 0x56;  // Qt::Key_V

TEST(FakeKeyGrabber, GrabsReleasesAndRefusesAsTold) {
    FakeKeyGrabber grabber;
    int fired = 0;
    const KeyChord chord{kKeyV, shiftModifier | superModifier};
    const KeyGrabResult grab = grabber.grab(chord, [&] { ++fired; });
    ASSERT_EQ(grab.error, KeyGrabError::none);
    EXPECT_NE(grab.id, 0u);
    EXPECT_FALSE(grabber.pressAndRelease({kKeyV, superModifier})) << "other modifiers are another chord";
    EXPECT_TRUE(grabber.pressAndRelease(chord));
    EXPECT_EQ(fired, 1);
    grabber.ungrab(grab.id);
    grabber.ungrab(grab.id);  // twice is harmless
    EXPECT_FALSE(grabber.pressAndRelease(chord));
    EXPECT_EQ(fired, 1);

    // The chord was released above, so this refusal comes from the other holder and not from our
    // own earlier grab.
    grabber.holdElsewhere(chord);
    EXPECT_EQ(grabber.grab(chord, {}).error, KeyGrabError::heldByAnotherClient);
    grabber.setUnknownKey(0x53);
    EXPECT_EQ(grabber.grab({0x53, 0}, {}).error, KeyGrabError::unknownKey);
    grabber.setAvailable(false);
    EXPECT_EQ(grabber.grab({0x41, 0}, {}).error, KeyGrabError::unavailable);
    EXPECT_EQ(grabber.grabCount(), 0u);
    // Counts refused grabs as well: one success and three refusals.
    EXPECT_EQ(grabber.grabAttempts(), 4);
}

TEST(FakeKeyGrabber, ACallbackMayUngrabItself) {
    FakeKeyGrabber grabber;
    KeyGrabber::GrabID id = 0;
    // The callback captures id by reference, because the ID exists only once grab has returned.
    // The grabber must cope with losing the entry whose callback is still running.
    id = grabber.grab({kKeyV, 0}, [&] { grabber.ungrab(id); }).id;
    EXPECT_TRUE(grabber.pressAndRelease({kKeyV, 0}));
    EXPECT_EQ(grabber.grabCount(), 0u);
}

TEST(FakePointerSource, MovesHoldsButtonsAndGetsLost) {
    FakePointerSource pointer;
    pointer.moveTo(10, 20);
    pointer.setButtonDown(true);
    EXPECT_EQ(pointer.read(), (PointerState{10, 20, true}));
    pointer.moveTo(30, 40);  // the button stays down while moving
    EXPECT_EQ(pointer.read(), (PointerState{30, 40, true}));
    // A lost pointer reads as absent, not as its last position, and that read still counts as the
    // third.
    pointer.lose();
    EXPECT_FALSE(pointer.read().has_value());
    EXPECT_EQ(pointer.reads(), 3);
}

}  // namespace
}  // namespace tovra
