#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/MimeTypeMapping.h"

namespace tovra {

// Reads what the owner of an X11 selection offers, on its own connection, bounded in bytes
// and time so that an owner that never answers, answers with garbage or offers hundreds of
// megabytes costs at most `deadline` and `maxBytes`. Targets it gives up on stay listed
// without data. Meant for a worker thread: it blocks that thread, never the event loop.
//
// Thread: any; each call opens and closes its own connection.
// Errors: nothing throws.
class X11SelectionReader {
public:
    struct Limits {
        std::size_t maxBytes = 64u * 1024 * 1024;             // all targets of one change together
        std::chrono::milliseconds deadline{5000};             // the whole read of one change
        std::chrono::milliseconds replyTimeout{1000};         // one answer (or INCR chunk) of the owner;
                                                              // a picture's first answer has until the deadline
        std::size_t maxTargets = 256;                         // targets whose data may be read, in
                                                              // offered order; every name is looked at
    };

    // The offered targets, in the owner's order, with the data of those MimeTypeMapping
    // chose to read (a chosen target larger than the bytes still allowed is marked overLimit): the first maxTargets, plus every marker that decides whether a copy is
    // captured (MimeTypeMapping::isCaptureMarker) wherever the owner lists it. An empty list
    // when the selection has no owner; absent when the targets could not be learnt (no
    // server, no answer in time, a malformed answer, or cancelled). `owner`, when given,
    // receives the owner's window (0 without one).
    static std::optional<std::vector<OfferedTarget>> read(const std::string& selection, const Limits& limits,
                                                          const std::atomic<bool>& cancelled,
                                                          std::uint32_t* owner = nullptr);
};

}  // namespace tovra
