#pragma once
#include <cstdint>
#include <optional>

#include "platform/SourceApp.h"

namespace tovra {

// A running application as seen when it was frontmost: who it is, and a handle that lets us
// bring it back to the front later (on X11 the top-level window id).
struct RunningApplication {
    SourceApp source;                // bundle identifier and display name, each optional
    std::int64_t processID = 0;      // 0 when the system did not tell
    std::uint64_t handle = 0;        // opaque to everyone but the implementation

    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

// The desktop's notion of the application the user is working in.
//
// Thread: main thread only.
// Ownership: owned by the composition root; engines and the controller hold a reference.
// Errors: nothing throws; what cannot be found is absent or false.
class FrontmostApplication {
public:
    virtual ~FrontmostApplication() = default;

    // The application whose window has the focus now; absent when there is none.
    virtual std::optional<RunningApplication> frontmostApplication() = 0;

    // The application a window of the desktop belongs to (one of its own windows, or a helper
    // window of the same program, such as the hidden window toolkits own the clipboard with),
    // named as frontmostApplication() names it; absent when the window belongs to no known
    // application (a command-line tool) or is gone.
    virtual std::optional<RunningApplication> applicationOwning(std::uint64_t handle) = 0;

    // Whether the application behind `app` has gone away (its window no longer exists).
    virtual bool isTerminated(const RunningApplication& app) = 0;

    // Asks the desktop to bring `app` to the front. Returns whether the request was made;
    // the switch itself happens later, so callers check frontmostApplication() after a wait.
    virtual bool activate(const RunningApplication& app) = 0;
};

}  // namespace tovra
