#include "platform/linux/ClipboardListings.h"

#include <iterator>
#include <utility>

namespace tovra {

void ClipboardListings::contentChanged(Formats formats) {
    ++content_;
    formats_ = std::make_shared<const Formats>(std::move(formats));
}

void ClipboardListings::listed(std::uint32_t requestor, Clock::time_point at) {
    if (content_ == 0) return;
    listings_[requestor] = Listing{content_, formats_, at};
    // Lists too old to matter are forgotten, so the map stays as small as the programs
    // pasting right now.
    for (auto it = listings_.begin(); it != listings_.end();)
        it = at - it->second.at >= listLifetime ? listings_.erase(it) : std::next(it);
}

bool ClipboardListings::listsAreCurrent(Clock::time_point now) const {
    for (const auto& [requestor, listing] : listings_) {
        if (listing.content == content_ || now - listing.at >= listLifetime) continue;
        if (*listing.formats != *formats_) return false;
    }
    return true;
}

}  // namespace tovra
