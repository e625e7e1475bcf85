#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Types.h"

namespace tovra {

// One type of one pasteboard item: a type identifier (UTI, e.g. "public.utf8-plain-text")
// and its bytes. Engines only ever see UTIs; mapping to the desktop's MIME types is the
// adapter's business.
struct PasteboardEntry {
    std::string uti;
    Bytes data;

    friend bool operator==(const PasteboardEntry&, const PasteboardEntry&) = default;
};

// One pasteboard item: its types in the order the owner offers them. A type may appear with
// empty bytes when the owner listed it but could not provide data.
using PasteboardItem = std::vector<PasteboardEntry>;

// The whole content, item by item, shared and never changed once made: a reader on another
// thread holds it without copying payloads that may run to hundreds of megabytes. Null when
// the clipboard could not be read.
using PasteboardContent = std::shared_ptr<const std::vector<PasteboardItem>>;

// The system's general clipboard as the engines see it.
//
// Thread: main thread only; nothing here is thread-safe.
// Ownership: the composition root owns the implementation; engines hold a reference and
// must not outlive it.
// Errors: nothing throws. A clipboard that cannot be read gives an absent item list; a
// refused write returns false.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // A counter that moves on every change of the clipboard's content, including our own
    // writes. Cheap: read on every poll tick.
    virtual std::int64_t changeCount() = 0;

    // The current content, item by item, every type read into memory. Null when the
    // clipboard could not be read; an empty list when it holds nothing. Cheap: no payload is
    // copied.
    virtual PasteboardContent sharedItems() = 0;

    // A copy of sharedItems(); absent when the clipboard could not be read.
    std::optional<std::vector<PasteboardItem>> items() {
        const PasteboardContent content = sharedItems();
        if (!content) return std::nullopt;
        return *content;
    }

    // Hands `done` the content as sharedItems() gives it, once the content of the latest change is
    // in: at once (possibly before returning) when nothing is being read, otherwise when the
    // read under way ends (within the reader's own time limits). Never reads on the calling
    // thread. A pasteboard destroyed first drops the call.
    virtual void whenRead(std::function<void(PasteboardContent)> done) = 0;

    // When the reader left out a type of the current content because it was larger than the
    // reader takes of one copy (that type is then listed without data): that size limit in
    // bytes. Absent when nothing was left out for its size.
    virtual std::optional<std::size_t> leftOutOverLimit() { return std::nullopt; }

    // The window that owned the clipboard when its current content was read (on X11 the
    // selection owner's window, the same kind of handle as RunningApplication::handle); 0
    // when the system does not tell, and for our own writes.
    virtual std::uint64_t ownerHandle() { return 0; }

    // Replaces the whole content with `items` (one inner list per item, in order) in one
    // step, bumping the change count. Writes exactly what it is given: markers, plain-text
    // companions and empty-pair filtering are the caller's job. Returns whether the
    // clipboard took the content; on false the previous content may already be gone.
    virtual bool writeItems(const std::vector<PasteboardItem>& items) = 0;
    // Whether the content of our last successful writeItems is still the clipboard's: no other
    // program has taken the clipboard since, even if what it offers is not read yet.
    virtual bool holdsOwnWrite() = 0;

    // Lets go of the copy of the content held here (at a lock, so that nothing the user copied
    // stays in this process's memory). The change count stays; the next whenRead reads the
    // content again, and sharedItems() is empty until a change is read.
    virtual void forgetContent() = 0;
};

}  // namespace tovra
