#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "core/ClipDraft.h"
#include "core/Types.h"
#include "platform/Pasteboard.h"
#include "platform/SourceApp.h"

namespace tovra {

// One clipboard change the capture engine took: the content as the clipboard read it, shared
// with the clipboard rather than copied, and where and when it came from. Turning it into a
// draft reads (and copies) every byte, so that is left to whoever takes it, off the main
// thread: a copy's size must not decide how long the UI thread works.
//
// Thread: an immutable value; draft() may run on any thread, on several at once.
// Errors: nothing throws (allocation failure aside).
class CapturedCopy {
public:
    // Absent when no item holds any bytes (every type listed but none provided): such a
    // change is not a copy.
    static std::optional<CapturedCopy> of(PasteboardContent content, SourceApp source, Timestamp at);

    // The draft of every item, in clipboard order: the first item's kind and representations,
    // then every other item's representations, each carrying its item's index.
    ClipDraft draft() const;

    const SourceApp& source() const { return source_; }
    Timestamp capturedAt() const { return at_; }

private:
    CapturedCopy(PasteboardContent content, SourceApp source, Timestamp at)
        : content_(std::move(content)), source_(std::move(source)), at_(at) {}

    PasteboardContent content_;
    SourceApp source_;
    Timestamp at_;
};

}  // namespace tovra
