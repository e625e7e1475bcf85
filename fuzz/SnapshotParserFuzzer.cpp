// A clipboard snapshot decoded from the input runs through the capture rules: skip decision,
// classification, text, type order and draft for every item.
//
// Input layout (text-friendly, so seeds can be written by hand):
//   source bundle id [0x1F excluded id]* 0x1E item (0x1E item)*
//   item  = entry (0x1D entry)*
//   entry = type identifier 0x1F bytes      (an entry without 0x1F is a type with no bytes)
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "capture/PasteboardSnapshotParser.h"
#include "fuzz/FuzzCheck.h"

namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) break;
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tovra::PasteboardSnapshotParser;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto records = split(input, '\x1e');

    const auto header = split(records.front(), '\x1f');
    std::optional<std::string> sourceBundleID;
    if (!header.front().empty()) sourceBundleID = std::string(header.front());
    const std::set<std::string> excluded(header.begin() + 1, header.end());
    const tovra::SourceApp source{sourceBundleID, std::string("Fuzz")};
    const tovra::Timestamp at{std::chrono::seconds(1'700'000'000)};

    const PasteboardSnapshotParser parser;
    for (std::size_t index = 1; index < records.size(); ++index) {
        PasteboardSnapshotParser::TypeMap item;
        std::set<std::string> types;
        for (const auto entry : split(records[index], '\x1d')) {
            const std::size_t cut = entry.find('\x1f');
            const std::string type(entry.substr(0, cut));
            types.insert(type);
            if (cut == std::string_view::npos) continue;
            const std::string_view bytes = entry.substr(cut + 1);
            item[type] = tovra::Bytes(bytes.begin(), bytes.end());
        }

        (void)parser.shouldSkip(types, excluded, sourceBundleID);
        const tovra::ClipKind kind = parser.classify(item);
        if (const auto text = parser.string(item)) {
            (void)PasteboardSnapshotParser::isURL(*text);
            (void)PasteboardSnapshotParser::isEmail(*text);
            (void)PasteboardSnapshotParser::isColorString(*text);
            (void)PasteboardSnapshotParser::looksLikeCode(*text);
            (void)PasteboardSnapshotParser::isImagePath(*text);
        }

        std::vector<std::string> typeList(types.begin(), types.end());
        const auto ordered = PasteboardSnapshotParser::orderedUTIs(typeList, kind);
        auto sortedOrdered = ordered;
        std::sort(sortedOrdered.begin(), sortedOrdered.end());
        TOVRA_FUZZ_CHECK(sortedOrdered == typeList);  // a reordering: nothing lost, nothing added

        const bool anyBytes = std::any_of(item.begin(), item.end(), [](const auto& e) { return !e.second.empty(); });
        const auto itemIndex = static_cast<std::int64_t>(index - 1);
        const auto draft = parser.makeDraft(item, source, at, false, itemIndex);
        TOVRA_FUZZ_CHECK(draft.has_value() == anyBytes);
        if (draft) {
            TOVRA_FUZZ_CHECK(!draft->representations.empty());
            for (const auto& rep : draft->representations) {
                TOVRA_FUZZ_CHECK(rep.itemIndex() == itemIndex);
                TOVRA_FUZZ_CHECK(!rep.payload().data().empty());
            }
        }
    }
    return 0;
}
