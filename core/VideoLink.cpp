/*
 * Turns a YouTube link into the address of its thumbnail, or nothing if the link does not qualify.
 * The URL is parsed, its scheme, authority and host are checked, an ID is taken from the path or
 * query, and the ID's form is tested before it goes into the result. No network access is
 * involved.
 */
#include "core/VideoLink.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "core/AsciiText.h"
#include "core/UrlComponents.h"

namespace tovra {
namespace {

constexpr std::string_view shortLinkHost = "youtu.be";
constexpr std::array<std::string_view, 3> mainHosts{"youtube.com", "www.youtube.com", "m.youtube.com"};
constexpr std::string_view thumbnailHost = "i.ytimg.com";

// Empty pieces are dropped, so "/abc/" and "/abc" both give the single piece "abc".
std::vector<std::string> pathPieces(std::string_view path) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const auto piece = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (!piece.empty()) pieces.emplace_back(piece);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return pieces;
}

// These characters need no escaping in a URL, so a passing ID can be inserted into the path as it
// is.
bool isVideoID(std::string_view id) {
    if (id.size() != 11) return false;
    return std::all_of(id.begin(), id.end(), [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// Returns a candidate only; the caller must still test it with isVideoID. `host` must already be
// lowercase.
std::optional<std::string> videoID(const UrlComponents& url, const std::string& host) {
    const auto pieces = pathPieces(url.path);
    if (host == shortLinkHost) {
        if (pieces.size() == 1) return pieces[0];
        return std::nullopt;
    }
    if (std::find(mainHosts.begin(), mainHosts.end(), host) == mainHosts.end()) return std::nullopt;
    if (url.path == "/watch") {
        for (const auto& item : url.queryItems()) {
            if (item.name == "v") return item.value;  // the first "v" decides, also when it has no value
        }
        return std::nullopt;
    }
    if (pieces.size() == 2 && (pieces[0] == "shorts" || pieces[0] == "embed" || pieces[0] == "live")) return pieces[1];
    return std::nullopt;
}

}  // namespace

std::optional<std::string> VideoLink::thumbnailURL(std::string_view text) {
    const auto url = UrlComponents::parse(text);
    // A missing scheme also compares unequal to "https" and is refused.
    if (!url || url->scheme != "https") return std::nullopt;
    // Even an empty port, as in "youtu.be:/", counts as present and is refused.
    if (url->user || url->password || url->port) return std::nullopt;
    if (!url->host || url->host->empty()) return std::nullopt;
    const auto id = videoID(*url, asciiLowercased(*url->host));
    if (!id || !isVideoID(*id)) return std::nullopt;
    return "https://" + std::string(thumbnailHost) + "/vi/" + *id + "/hqdefault.jpg";
}

}  // namespace tovra
