#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/ClipKind.h"
#include "core/Types.h"

namespace tovra {

// A stored clip as every surface sees it; carries no payload bytes.
struct Clip {
    std::int64_t id = 0;
    std::string uuid;
    ClipKind kind = ClipKind::text;
    std::optional<std::string> sourceBundleID;
    std::optional<std::string> sourceAppName;
    Timestamp capturedAt{};
    bool pinned = false;
    bool containedSecret = false;
    std::optional<std::int64_t> collectionID;
    std::int64_t byteSize = 0;
    std::string preview;
    // A link whose preview is masked: its URL's host, read before the masking, when no secret
    // lies in the host itself; none for every other clip.
    std::optional<std::string> linkHost;

    // A copy in which only the preview is replaced.
    Clip with(std::string newPreview) const {
        Clip copy = *this;
        copy.preview = std::move(newPreview);
        return copy;
    }

    friend bool operator==(const Clip&, const Clip&) = default;
};

// A named collection with the number of clips it holds.
struct Collection {
    std::int64_t id = 0;
    std::string name;
    std::int64_t count = 0;
    friend bool operator==(const Collection&, const Collection&) = default;
};

// A source application with the number of clips that came from it; identified by bundleID.
struct SourceSummary {
    std::string bundleID;
    std::optional<std::string> name;
    std::int64_t count = 0;
    friend bool operator==(const SourceSummary&, const SourceSummary&) = default;
};

// A keyword snippet.
struct Snippet {
    std::int64_t id = 0;
    std::string keyword;
    std::string title;
    std::string body;
    Timestamp createdAt{};
    friend bool operator==(const Snippet&, const Snippet&) = default;
};

}  // namespace tovra
