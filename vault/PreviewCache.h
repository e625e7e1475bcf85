#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vault/VaultRecords.h"

namespace tovra {

// The previews of listed clips that cost more than reading a small row to work out (a
// secret's masked preview, a text converted from HTML or RTF, a large text), kept so that
// later lists take them as they are instead of reading and scanning the clip again.
//
// An entry answers only for the row it was made from: the same id, uuid, kind, byte size
// and secret flag. A clip's representations are written once, with its row, and never
// changed, so another text under an id means another clip (another uuid).
//
// Bounded in entries and in bytes; the entry listed least recently goes first. Every
// deletion and clear renews the epoch: a list takes it before its read begins, and what it
// worked out is kept only when no deletion came meanwhile (it may have listed a clip that is
// gone now, or a wiped one). Thread-safe; no call does more than bookkeeping under its lock.
class PreviewCache {
public:
    struct Limits {
        std::size_t entries = 0;
        std::size_t bytes = 0;
    };
    // Room for the library's list of 5,000 and the newest clips beside it; a preview is at
    // most 280 characters, so the bytes bound only bites on previews of unusual width.
    static constexpr Limits defaultLimits{10'000, std::size_t{8} << 20};

    explicit PreviewCache(Limits limits = defaultLimits) : limits_(limits) {}
    PreviewCache(const PreviewCache&) = delete;
    PreviewCache& operator=(const PreviewCache&) = delete;

    // A listed clip's preview, and the host its card names when the preview is a masked link's
    // (read from the URL before the mask hid it).
    struct Kept {
        Kept(std::string preview, std::optional<std::string> linkHost = std::nullopt)
            : preview(std::move(preview)), linkHost(std::move(linkHost)) {}
        Kept(const char* preview) : preview(preview) {}
        std::string preview;
        std::optional<std::string> linkHost;
        friend bool operator==(const Kept& kept, std::string_view preview) { return kept.preview == preview; }
    };

    std::uint64_t epoch() const;
    // The preview kept for this very row, if any.
    std::optional<Kept> find(const ClipRecord& record);
    // Keeps the preview of this row, unless the epoch moved on since `epoch` was taken.
    void keep(const ClipRecord& record, Kept preview, std::uint64_t epoch);
    // Forgets the previews of these clips (deleted).
    void erase(const std::vector<std::int64_t>& ids);
    // Forgets every preview.
    void clear();

    std::size_t size() const;
    std::size_t bytes() const;

private:
    struct Entry {
        std::int64_t id = 0;
        std::string uuid;
        std::string kind;
        std::int64_t byteSize = 0;
        bool containedSecret = false;
        Kept preview;
        std::size_t cost = 0;
    };
    using Order = std::list<Entry>;

    void drop(Order::iterator entry);

    const Limits limits_;
    mutable std::mutex mutex_;
    Order order_;  // most recently listed first
    std::unordered_map<std::int64_t, Order::iterator> byID_;
    std::size_t bytes_ = 0;
    std::uint64_t epoch_ = 0;
};

}  // namespace tovra
