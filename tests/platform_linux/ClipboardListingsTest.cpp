#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/linux/ClipboardListings.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;

// One thing that happens at `at` ms: our clipboard gets content offering `formats`, or (with a
// requestor) a program asks for the list of the current content, or (with `current`) a paste is
// due and must or must not wait.
struct Step {
    int at = 0;
    ClipboardListings::Formats formats;
    std::uint32_t requestor = 0;
    std::optional<bool> current;
};
Step write(int at, ClipboardListings::Formats formats) { return {at, std::move(formats), 0, std::nullopt}; }
Step list(int at, std::uint32_t requestor) { return {at, {}, requestor, std::nullopt}; }
Step paste(int at, bool posts) { return {at, {}, 0, posts}; }

const ClipboardListings::Formats html{"text/html", "text/plain"};
const ClipboardListings::Formats text{"text/plain"};
const ClipboardListings::Formats png{"image/png"};

// A paste waits only while a program may paste from a list that names other formats than our
// current content offers; a list naming the same formats gets it the new data.
TEST(ClipboardListingsTest, APasteWaitsOnlyForAListThatNamesOtherFormats) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases{
        {"nobody listed anything", {write(0, html), write(10, text), paste(20, true)}},
        {"text after a listed HTML clip waits until the list is dropped",
         {write(0, html), list(0, 1), write(100, text), paste(100, false), paste(2099, false), paste(2100, true)}},
        {"HTML after a listed text clip waits (the list lacks HTML)",
         {write(0, text), list(0, 1), write(100, html), paste(100, false)}},
        {"a picture after a listed text clip waits", {write(0, text), list(0, 1), write(100, png), paste(100, false)}},
        {"text after a listed text clip goes at once",
         {write(0, text), list(0, 1), write(100, text), paste(100, true), write(200, text), paste(200, true)}},
        {"a stack of HTML clips goes at once",
         {write(0, html), list(0, 1), write(370, html), paste(370, true), list(380, 1), write(740, html),
          paste(740, true)}},
        {"the list of the current content is never stale", {write(0, html), list(50, 1), paste(60, true)}},
        {"a program that listed again since the change does not hold the paste",
         {write(0, html), list(0, 1), write(100, text), list(300, 1), paste(300, true)}},
        {"one of two programs listed again: the other still holds it",
         {write(0, html), list(0, 1), list(0, 2), write(100, text), list(300, 1), paste(300, false)}},
        {"a list two clips back counts with its own formats",
         {write(0, html), list(0, 1), write(100, html), write(200, text), paste(200, false)}},
        {"of two old lists only the one naming other formats holds the paste",
         {write(0, text), list(0, 1), write(100, html), list(150, 2), write(200, text), paste(200, false),
          paste(2250, true)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardListings listings;
        const auto origin = ClipboardListings::Clock::time_point{} + 1h;
        for (const auto& step : c.steps) {
            const auto at = origin + std::chrono::milliseconds(step.at);
            if (step.current)
                EXPECT_EQ(listings.listsAreCurrent(at), *step.current) << "paste at " << step.at << " ms";
            else if (step.requestor)
                listings.listed(step.requestor, at);
            else
                listings.contentChanged(step.formats);
        }
    }
}

}  // namespace
}  // namespace tovra
