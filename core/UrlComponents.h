#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovra {

// A strict RFC 3986 split of a URL text into its components, without normalisation.
// Parsing fails on characters a URL may not hold (spaces, controls, non-ASCII, a "%"
// not followed by two hex digits) and on a malformed authority.
struct UrlComponents {
    struct QueryItem {
        std::string name;                  // percent-decoded
        std::optional<std::string> value;  // percent-decoded; absent when the item has no "="
    };

    std::optional<std::string> scheme;
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::optional<std::string> host;  // as written
    std::optional<std::string> port;  // digits as written; present (maybe empty) when ":" follows the host
    std::string path;                 // percent-encoded, as written
    std::optional<std::string> query;     // without "?"
    std::optional<std::string> fragment;  // without "#"

    static std::optional<UrlComponents> parse(std::string_view text);

    std::vector<QueryItem> queryItems() const;
    // Reassembles the text from the components.
    std::string string() const;
};

// Decodes %hh sequences; returns nothing when one is malformed.
std::optional<std::string> percentDecode(std::string_view text);

}  // namespace tovra
