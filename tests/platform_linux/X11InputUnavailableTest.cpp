// Key grabs and the pointer where there is no X server to ask (Wayland, offscreen).
#include <gtest/gtest.h>

#include <Qt>

#include <X11/keysym.h>

#include "platform/linux/X11KeyGrabber.h"
#include "platform/linux/X11PointerSource.h"

namespace tovra {
namespace {

// A refused grab is reported through its error and the id 0. Releasing an id that was not handed
// out has to be harmless, so callers can clean up without checking first.
TEST(X11InputUnavailable, GrabsAndPointerSayTheyAreUnavailable) {
    for (const char* platform : {"wayland", "offscreen"}) {
        X11KeyGrabber grabber(platform);
        EXPECT_FALSE(grabber.isAvailable()) << platform;
        const KeyGrabResult result = grabber.grab({Qt::Key_V, shiftModifier | superModifier}, [] {});
        EXPECT_EQ(result.error, KeyGrabError::unavailable) << platform;
        EXPECT_EQ(result.id, 0u);
        grabber.ungrab(1);  // harmless
    }
    // A null connection is accepted, and reading then gives no position instead of a made-up one.
    X11PointerSource pointer(nullptr);
    EXPECT_FALSE(pointer.isAvailable());
    EXPECT_FALSE(pointer.read().has_value());
}

// Letters map to the lower-case keysym, so Qt::Key_V (0x56) gives XK_v (0x76), while Adiaeresis
// keeps its upper-case one. The result 0 means there is no key to grab, as for an unknown key or
// Shift alone.
TEST(X11InputUnavailable, QtKeysMapToKeysyms) {
    struct Case {
        int key;
        std::uint32_t keysym;
    } cases[] = {
        {Qt::Key_V, XK_v},          {Qt::Key_A, XK_a},         {Qt::Key_Z, XK_z},        {Qt::Key_0, XK_0},
        {Qt::Key_9, XK_9},          {Qt::Key_F1, XK_F1},       {Qt::Key_F12, XK_F12},    {Qt::Key_Space, XK_space},
        {Qt::Key_Comma, XK_comma},  {Qt::Key_Escape, XK_Escape}, {Qt::Key_PageUp, XK_Prior}, {Qt::Key_Print, XK_Print},
        {Qt::Key_Adiaeresis, XK_Adiaeresis}, {Qt::Key_unknown, 0}, {Qt::Key_Shift, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(X11KeyGrabber::keysymFor(c.key), c.keysym) << std::hex << c.key;
}

}  // namespace
}  // namespace tovra
