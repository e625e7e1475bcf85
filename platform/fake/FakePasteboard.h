#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Pasteboard.h"

namespace tovra {

// An in-memory clipboard that records what the program does to it.
// Main thread only, like the interface.
class FakePasteboard final : public Pasteboard {
public:
    FakePasteboard() = default;

    // Another application copies: replaces the content and moves the change count. `owner`:
    // the window that owns the new content (ownerHandle()), 0 when the system does not tell.
    void copyFromOtherApplication(std::vector<PasteboardItem> items, std::uint64_t owner = 0);
    // A one-item text copy by another application ("public.utf8-plain-text").
    void copyTextFromOtherApplication(std::string_view text, std::uint64_t owner = 0);
    static PasteboardItem textItem(std::string_view text);
    // Another application copies a text larger than the reader takes (`limit` bytes): the
    // type is listed without data and the limit reported.
    void copyTooLargeTextFromOtherApplication(std::size_t limit);
    // Another application copies, but its content takes a while to read: until
    // finishSlowCopy() the clipboard still shows the old content and whenRead waits.
    void copySlowlyFromOtherApplication(std::vector<PasteboardItem> items);
    void finishSlowCopy();

    // Pasteboard
    std::int64_t changeCount() override;
    PasteboardContent sharedItems() override;
    bool writeItems(const std::vector<PasteboardItem>& items) override;
    bool holdsOwnWrite() override { return holdsOwnWrite_; }
    std::optional<std::size_t> leftOutOverLimit() override { return leftOutOverLimit_; }
    std::uint64_t ownerHandle() override { return owner_; }
    void whenRead(std::function<void(PasteboardContent)> done) override;
    // Counted only: the content here is the clipboard itself, not a copy held of it.
    void forgetContent() override { ++forgets_; }
    int forgets() const { return forgets_; }
    // whenRead calls so far.
    int readWaits() const { return readWaits_; }

    // What is on the clipboard now, without counting as a read.
    const std::vector<PasteboardItem>& content() const { return content_; }
    std::int64_t currentChangeCount() const { return changeCount_; }

    // Every successful writeItems call of the program, in order.
    const std::vector<std::vector<PasteboardItem>>& writes() const { return writes_; }
    int changeCountReads() const { return changeCountReads_; }
    int itemReads() const { return itemReads_; }
    int failedWrites() const { return failedWrites_; }

    // Fault switches. readFails: sharedItems() gives null. writeFails: writeItems returns false
    // and leaves content and change count as they were.
    void setReadFails(bool fails) { readFails_ = fails; }
    void setWriteFails(bool fails) { writeFails_ = fails; }

private:
    // The slow copy is over (read, or replaced by our write): everyone waiting hears the content.
    void answerWaiting();
    PasteboardContent visibleContent() const;

    std::vector<PasteboardItem> content_;
    std::optional<std::size_t> leftOutOverLimit_;
    std::uint64_t owner_ = 0;
    std::optional<std::vector<PasteboardItem>> slowCopy_;
    std::vector<std::function<void(PasteboardContent)>> waiting_;
    int readWaits_ = 0;
    std::int64_t changeCount_ = 0;
    std::vector<std::vector<PasteboardItem>> writes_;
    int changeCountReads_ = 0;
    int itemReads_ = 0;
    int failedWrites_ = 0;
    int forgets_ = 0;
    bool readFails_ = false;
    bool writeFails_ = false;
    bool holdsOwnWrite_ = false;
};

}  // namespace tovra
