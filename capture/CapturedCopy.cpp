#include "capture/CapturedCopy.h"

#include <algorithm>
#include <utility>

#include "capture/PasteboardSnapshotParser.h"

namespace tovra {

std::optional<CapturedCopy> CapturedCopy::of(PasteboardContent content, SourceApp source, Timestamp at) {
    if (!content) return std::nullopt;
    const bool anyBytes = std::any_of(content->begin(), content->end(), [](const PasteboardItem& item) {
        return std::any_of(item.begin(), item.end(), [](const PasteboardEntry& entry) { return !entry.data.empty(); });
    });
    if (!anyBytes) return std::nullopt;
    return CapturedCopy(std::move(content), std::move(source), at);
}

ClipDraft CapturedCopy::draft() const {
    const PasteboardSnapshotParser parser;
    std::optional<ClipDraft> merged;
    for (std::size_t i = 0; i < content_->size(); ++i) {
        PasteboardSnapshotParser::TypeMap data;
        for (const PasteboardEntry& entry : (*content_)[i]) {
            // Empty bytes mean the owner could not provide the type: left out, so a type
            // listed twice keeps the data it does have.
            if (entry.data.empty()) continue;
            data[entry.uti] = entry.data;
        }
        auto draft = parser.makeDraft(std::move(data), source_, at_, false, static_cast<std::int64_t>(i));
        if (!draft) continue;
        if (!merged) {
            merged = std::move(draft);
            continue;
        }
        for (auto& rep : draft->representations) merged->representations.push_back(std::move(rep));
    }
    // of() admitted only content with bytes, so some item made a draft.
    return std::move(*merged);
}

}  // namespace tovra
