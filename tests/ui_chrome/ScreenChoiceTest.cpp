/*
 * Gives the choice of a screen two fixed screens and a set of hints, and compares the index it
 * returns; no real screens or windows are involved.
 */
#include <gtest/gtest.h>

#include "ui/chrome/ScreenChoice.h"

namespace tovra {
namespace {

using ScreenChoice::Hints;

// A 1366×768 screen beside a 1920×1080 one, tops aligned: below the left one lies no screen.
const std::vector<QRect> kScreens{QRect(0, 0, 1366, 768), QRect(1366, 0, 1920, 1080)};

TEST(ScreenChoiceTest, TheKeyWindowThenTheActiveWindowThenThePointerThenThePrimary) {
    // Where a hint should decide, the primary is the other screen, so falling through to it fails
    // the case. The frame at (1000, 700) has its centre at (1250, 850), on no screen; it covers
    // 366 by 68 of the left screen and 134 by 300 of the right, so the right one wins.
    const struct {
        const char* what;
        Hints hints;
        int primary;
        int chosen;
    } cases[] = {
        {"our panel holding the keys, on the right", {QRect(2000, 300, 600, 400), {}, {}}, 0, 1},
        {"ours wins over the program in front", {QRect(200, 100, 600, 400), QRect(2000, 300, 600, 400), QPoint(2000, 10)}, 1, 0},
        {"straddling both: where its centre is", {QRect(1000, 100, 500, 300), {}, {}}, 1, 0},
        {"its centre on no screen: where most of it is", {QRect(1000, 700, 500, 300), {}, {}}, 0, 1},
        {"the program the copy was made in, on the right", {{}, QRect(1500, 40, 800, 600), QPoint(10, 10)}, 0, 1},
        {"a window on no screen at all gives way to the pointer", {{}, QRect(100, 900, 300, 100), QPoint(3000, 900)}, 0, 1},
        {"an empty frame counts for nothing", {QRect(2000, 300, 0, 0), QRect(10, 10, 300, 200), {}}, 1, 0},
        {"the pointer alone", {{}, {}, QPoint(1366, 0)}, 0, 1},
        {"the pointer in the gap below the left screen", {{}, {}, QPoint(100, 900)}, 1, 1},
        {"nothing: the primary", {}, 1, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(ScreenChoice::choose(kScreens, c.primary, c.hints), c.chosen) << c.what;
}

}  // namespace
}  // namespace tovra
