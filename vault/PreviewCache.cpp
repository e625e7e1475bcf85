/*
 * Keeps finished previews in a list ordered by last use, beside a map from clip id to list node,
 * so that lookup, promotion and eviction need no scan. A lookup that matches moves its node to the
 * front; storing adds there and evicts from the back. The list, the map, the byte total and the
 * epoch are guarded by one mutex and must stay in step.
 */
#include "vault/PreviewCache.h"

namespace tovra {
namespace {

// What an entry costs beyond its texts: the list node, the map's node and bucket.
constexpr std::size_t entryOverhead = 128;

bool sameRow(const ClipRecord& record, std::int64_t id, const std::string& uuid, const std::string& kind,
             std::int64_t byteSize, bool containedSecret) {
    return record.id == id && record.uuid == uuid && record.kind == kind && record.byteSize == byteSize &&
           record.containedSecret == containedSecret;
}

}  // namespace

std::uint64_t PreviewCache::epoch() const {
    std::lock_guard lock(mutex_);
    return epoch_;
}

std::optional<PreviewCache::Kept> PreviewCache::find(const ClipRecord& record) {
    if (!record.id) return std::nullopt;
    std::lock_guard lock(mutex_);
    auto found = byID_.find(*record.id);
    if (found == byID_.end()) return std::nullopt;
    const Entry& entry = *found->second;
    if (!sameRow(record, entry.id, entry.uuid, entry.kind, entry.byteSize, entry.containedSecret)) {
        drop(found->second);
        return std::nullopt;
    }
    // Relinks the node without copying it, so the iterator held in byID_ stays valid.
    order_.splice(order_.begin(), order_, found->second);
    return entry.preview;
}

void PreviewCache::keep(const ClipRecord& record, Kept preview, std::uint64_t epoch) {
    if (!record.id) return;
    const std::size_t cost = preview.preview.size() + preview.linkHost.value_or(std::string()).size() +
                             record.uuid.size() + record.kind.size() + entryOverhead;
    std::lock_guard lock(mutex_);
    // An entry that passes fits the limits by itself, so the eviction loop below ends before it
    // reaches the one just added.
    if (epoch != epoch_ || cost > limits_.bytes || limits_.entries == 0) return;
    if (auto found = byID_.find(*record.id); found != byID_.end()) drop(found->second);
    order_.push_front(Entry{*record.id, record.uuid, record.kind, record.byteSize, record.containedSecret,
                            std::move(preview), cost});
    byID_.emplace(*record.id, order_.begin());
    bytes_ += cost;
    while (order_.size() > limits_.entries || bytes_ > limits_.bytes) drop(std::prev(order_.end()));
}

void PreviewCache::erase(const std::vector<std::int64_t>& ids) {
    std::lock_guard lock(mutex_);
    // Moves on even when no id is held here: a list under way may be about to keep one of them.
    ++epoch_;
    for (std::int64_t id : ids) {
        if (auto found = byID_.find(id); found != byID_.end()) drop(found->second);
    }
}

void PreviewCache::clear() {
    std::lock_guard lock(mutex_);
    ++epoch_;
    byID_.clear();
    order_.clear();
    bytes_ = 0;
}

std::size_t PreviewCache::size() const {
    std::lock_guard lock(mutex_);
    return order_.size();
}

std::size_t PreviewCache::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

// The caller holds mutex_. The list node goes last, because the cost and the id are read from it.
void PreviewCache::drop(Order::iterator entry) {
    bytes_ -= entry->cost;
    byID_.erase(entry->id);
    order_.erase(entry);
}

}  // namespace tovra
