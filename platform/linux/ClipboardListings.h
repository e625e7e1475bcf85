#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace tovra {

// Which programs may still paste our current clipboard content from a list of formats they
// took for earlier content, and whether that list would mislead them.
//
// LibreOffice keeps the list a clipboard owner gave it for about two seconds and pastes from
// it without asking again, even when the clipboard has changed since. A list naming exactly
// the formats the current content offers is harmless: the program asks for a format that is
// there and gets the new data. Any other list misleads: a format it names that is gone fails
// ("Requested clipboard format is not available" after an HTML clip, then a plain one), and a
// format it lacks is never asked for (an HTML clip after a plain one arrives as bare text).
//
// Plain value type; times are given by the caller. Not thread-safe.
class ClipboardListings {
public:
    using Clock = std::chrono::steady_clock;
    using Formats = std::set<std::string>;

    // How long a list stays in use: LibreOffice counts whole seconds, so a list taken at any
    // moment of one second is dropped two seconds on at the latest.
    static constexpr std::chrono::milliseconds listLifetime{2100};

    // Our clipboard got new content offering `formats`.
    void contentChanged(Formats formats);
    // `requestor` asked for the list of formats of our current content at `at`.
    void listed(std::uint32_t requestor, Clock::time_point at);
    // Whether no program may, at `now`, paste our current content from a list that names
    // other formats than it offers.
    bool listsAreCurrent(Clock::time_point now) const;
    // Whether we have content of our own on the clipboard that lists are taken of.
    bool hasContent() const { return content_ != 0; }

private:
    struct Listing {
        std::uint64_t content = 0;
        std::shared_ptr<const Formats> formats;
        Clock::time_point at;
    };

    std::uint64_t content_ = 0;  // counts our writes
    std::shared_ptr<const Formats> formats_ = std::make_shared<const Formats>();
    std::map<std::uint32_t, Listing> listings_;  // requestor window -> its latest list request
};

}  // namespace tovra
