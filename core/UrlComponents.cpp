/*
 * Splits a URL text into components, decodes its query items and joins the components again.
 * Parsing first checks every character, then cuts pieces off a shrinking view: fragment, query,
 * scheme, authority, with the path as what remains. Components keep their percent escapes;
 * decoding happens only in queryItems, after the split, so an escaped "&" or "=" cannot act as a
 * separator.
 */
#include "core/UrlComponents.h"

#include <cctype>

namespace tovra {
namespace {

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
// Expects a character isHex accepts: 'F' is lowered to 'f' and gives 5 + 10 = 15.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    return (std::tolower(static_cast<unsigned char>(c)) - 'a') + 10;
}
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Characters a URL may hold outside percent escapes (unreserved, reserved).
bool isUrlChar(char c) {
    if (isAlpha(c) || isDigit(c)) return true;
    switch (c) {
    case '-': case '.': case '_': case '~':
    case ':': case '/': case '?': case '#': case '[': case ']': case '@':
    case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case ';': case '=':
        return true;
    default:
        return false;
    }
}

bool validEscapes(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // The length test comes first, so a cut-off "%4" is refused before anything past the
            // end is read.
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
            i += 2;
        } else if (!isUrlChar(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// "%2F" becomes 2 * 16 + 15 = 47, the byte "/". A "+" stays a "+", and the decoded bytes are not
// checked to be valid UTF-8.
std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return std::nullopt;
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::optional<UrlComponents> UrlComponents::parse(std::string_view text) {
    if (!validEscapes(text)) return std::nullopt;
    UrlComponents url;
    std::string_view rest = text;

    // The fragment must go before the query: in "a#b?c" the fragment is "b?c" and there is no
    // query.
    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
        url.fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (auto q = rest.find('?'); q != std::string_view::npos) {
        url.query = std::string(rest.substr(q + 1));
        rest = rest.substr(0, q);
    }
    // A scheme is letters, digits, "+", "-", "." starting with a letter, before the first ":"
    // that comes ahead of any "/".
    if (auto colon = rest.find(':'); colon != std::string_view::npos && colon > 0 && isAlpha(rest[0])) {
        // "mailto:a@b" yields the scheme "mailto" and the path "a@b"; "a/b:c" has a slash before
        // the colon and stays whole as a path.
        const auto candidate = rest.substr(0, colon);
        bool ok = candidate.find('/') == std::string_view::npos;
        for (char c : candidate) {
            if (!(isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.')) ok = false;
        }
        if (ok) {
            url.scheme = std::string(candidate);
            rest = rest.substr(colon + 1);
        }
    }
    if (rest.substr(0, 2) == "//") {
        rest = rest.substr(2);
        const auto end = rest.find('/');
        std::string_view authority = rest.substr(0, end);
        // The path keeps its leading "/"; with no slash after the authority it is empty.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
        // The last "@" ends the user info, while the first ":" inside it splits user from
        // password, so a password may itself contain ":".
        if (auto at = authority.rfind('@'); at != std::string_view::npos) {
            const auto userinfo = authority.substr(0, at);
            authority = authority.substr(at + 1);
            if (auto c = userinfo.find(':'); c != std::string_view::npos) {
                url.user = std::string(userinfo.substr(0, c));
                url.password = std::string(userinfo.substr(c + 1));
            } else {
                url.user = std::string(userinfo);
            }
        }
        std::string_view hostPart = authority;
        // A bracketed host holds colons of its own, so the port is looked for only after "]":
        // "[::1]:80" gives the host "[::1]" and the port "80". Anything but ":" right after the
        // bracket fails the parse.
        if (!authority.empty() && authority.front() == '[') {
            const auto close = authority.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            hostPart = authority.substr(0, close + 1);
            const auto after = authority.substr(close + 1);
            if (!after.empty()) {
                if (after.front() != ':') return std::nullopt;
                url.port = std::string(after.substr(1));
            }
        } else if (auto c = authority.find(':'); c != std::string_view::npos) {
            hostPart = authority.substr(0, c);
            url.port = std::string(authority.substr(c + 1));
        }
        // An empty port passes, but "h:80:90" fails here because its port text is "80:90".
        if (url.port) {
            for (char c : *url.port) {
                if (!isDigit(c)) return std::nullopt;
            }
        }
        // Refuses stray brackets in an unbracketed host, such as "a]b". front() is reached only
        // after a match, so the host is not empty there.
        if (hostPart.find_first_of("[]@") != std::string_view::npos && hostPart.front() != '[') return std::nullopt;
        url.host = std::string(hostPart);
    }
    url.path = std::string(rest);
    return url;
}

std::vector<UrlComponents::QueryItem> UrlComponents::queryItems() const {
    std::vector<QueryItem> items;
    if (!query) return items;
    std::string_view q = *query;
    size_t start = 0;
    // `<=` lets an empty last piece through: "a=1&" gives the item "a" and then one with an empty
    // name. An empty query likewise gives one empty item.
    while (start <= q.size()) {
        const auto amp = q.find('&', start);
        const auto piece = q.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
        QueryItem item;
        if (auto eq = piece.find('='); eq != std::string_view::npos) {
            // parse refuses malformed escapes, so the fallback to the raw text matters only for a
            // query assigned directly to the field.
            item.name = percentDecode(piece.substr(0, eq)).value_or(std::string(piece.substr(0, eq)));
            item.value = percentDecode(piece.substr(eq + 1)).value_or(std::string(piece.substr(eq + 1)));
        } else {
            item.name = percentDecode(piece).value_or(std::string(piece));
        }
        items.push_back(std::move(item));
        if (amp == std::string_view::npos) break;
        start = amp + 1;
    }
    return items;
}

// Gives back exactly the text parse was given, since empty but present components keep their
// separators. A user is written only with a host, and a password only with a user.
std::string UrlComponents::string() const {
    std::string out;
    if (scheme) out += *scheme + ":";
    if (host) {
        out += "//";
        if (user) {
            out += *user;
            if (password) out += ":" + *password;
            out += "@";
        }
        out += *host;
        if (port) out += ":" + *port;
    }
    out += path;
    if (query) out += "?" + *query;
    if (fragment) out += "#" + *fragment;
    return out;
}

}  // namespace tovra
