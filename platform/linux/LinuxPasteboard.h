#pragma once
#include <QClipboard>
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Pasteboard.h"
#include "platform/linux/X11SelectionReader.h"

namespace tovra {

// The desktop clipboard (QClipboard, Clipboard mode) as a Pasteboard.
//
// Reading: on the X11 platform another owner's data is read on a worker thread over its own
// connection (X11SelectionReader), bounded in bytes and time, so an owner that hangs or
// offers hundreds of megabytes never stalls the event loop. The change count moves once per
// change, when that change's content is in; a newer change abandons an older read, so a later
// copy is never lost behind a stuck one. A change that leaves the clipboard without an owner
// (its owner quit) is no change: the content read before stays. On other platforms (Wayland, offscreen) the content
// is read from QClipboard on the spot.
// Writing: our own content goes straight into the snapshot and the count moves at once.
//
// Thread: main thread only (the thread of `clipboard`).
// Ownership: does not own the clipboard; waits for its worker reads when destroyed.
class LinuxPasteboard final : public QObject, public Pasteboard {
public:
    enum class ReadMode { automatic, x11, inProcess };

    explicit LinuxPasteboard(QClipboard* clipboard, ReadMode mode = ReadMode::automatic,
                             X11SelectionReader::Limits limits = {}, QObject* parent = nullptr);
    ~LinuxPasteboard() override;

    std::int64_t changeCount() override { return changeCount_; }
    PasteboardContent sharedItems() override { return snapshot_; }
    // The selection owner's window when the snapshot was read (X11 reads only).
    std::uint64_t ownerHandle() override { return owner_; }
    bool writeItems(const std::vector<PasteboardItem>& items) override;
    bool holdsOwnWrite() override;
    void whenRead(std::function<void(PasteboardContent)> done) override;
    std::optional<std::size_t> leftOutOverLimit() override { return leftOutOverLimit_; }
    void forgetContent() override;

    // Whether a read of another owner's content is under way.
    bool isReading() const { return readsInFlight_ > 0; }

private:
    void onChanged(QClipboard::Mode mode);
    void startRead(bool countsAsChange);
    // One read of another owner's content: its items, and whether a type was left out for
    // its size.
    struct Read {
        std::optional<std::vector<PasteboardItem>> items;
        bool overLimit = false;
        std::uint64_t owner = 0;  // the selection owner's window
    };
    static Read mapped(std::optional<std::vector<OfferedTarget>> offered);
    void apply(std::uint64_t sequence, Read read, bool countsAsChange);
    // Whether a read found the clipboard without an owner (X11 reads only).
    bool ownerless(const Read& read) const;
    // Makes `read` the content.
    void take(Read read, bool countsAsChange);
    std::optional<std::vector<OfferedTarget>> readInProcess() const;
    // The content is that of the latest change now: hands it to whoever waited for it.
    void contentIsCurrent();

    QClipboard* clipboard_;
    bool useX11_;
    X11SelectionReader::Limits limits_;
    QThreadPool pool_;
    QPointer<QMimeData> ownData_;
    std::shared_ptr<std::atomic<bool>> cancelCurrent_;
    // The read of the change before the latest one, kept going in case the latest change is
    // its owner quitting: its sequence and whether it has finished.
    struct Previous {
        std::uint64_t sequence = 0;
        bool finished = true;
    };
    std::shared_ptr<std::atomic<bool>> cancelPrevious_;
    Previous previous_;
    // That read's result, when it finished before the latest change's read said what it was.
    struct Kept {
        Read read;
        bool countsAsChange;
    };
    std::optional<Kept> kept_;
    bool latestLanded_ = true;     // the latest change's read has been applied
    bool ownerLeft_ = false;       // ... and found that its owner had quit
    std::uint64_t finished_ = 0;   // the latest sequence whose read has finished (or our write)
    std::uint64_t sequence_ = 0;
    std::int64_t changeCount_ = 0;
    int readsInFlight_ = 0;
    bool current_ = true;     // the snapshot holds the latest change's content
    bool forgotten_ = false;  // forgetContent() let it go; nothing was read since
    std::vector<std::function<void(PasteboardContent)>> waitingForRead_;
    PasteboardContent snapshot_ = std::make_shared<const std::vector<PasteboardItem>>();
    std::optional<std::size_t> leftOutOverLimit_;  // of snapshot_
    std::uint64_t owner_ = 0;
};

}  // namespace tovra
