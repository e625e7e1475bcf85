/*
 * Turns HTML into plain text in one scan from left to right: a tag vanishes or becomes a line
 * feed, a listed entity becomes its character, and other bytes are copied as they are. Trailing
 * line feeds are trimmed, so two paragraphs a and b give a, one line feed, b.
 */
#include "platform/fake/FakeHtmlToText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

namespace tovra {
namespace {

// Reads letters and digits after an optional slash and stops there, which cuts off attributes:
// "/DIV" gives "div", "br/" gives "br".
std::string lowerTagName(std::string_view tag) {
    std::string name;
    size_t i = (!tag.empty() && tag[0] == '/') ? 1 : 0;
    for (; i < tag.size() && std::isalnum(static_cast<unsigned char>(tag[i])); ++i)
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(tag[i])));
    return name;
}

// A block counts only at its closing tag, so a paragraph adds one line feed and not two.
bool endsLine(std::string_view tag) {
    static constexpr std::array<std::string_view, 6> blocks{"p", "div", "li", "tr", "h1", "h2"};
    const std::string name = lowerTagName(tag);
    if (name == "br") return true;
    return !tag.empty() && tag[0] == '/' &&
           std::find(blocks.begin(), blocks.end(), name) != blocks.end();
}

}  // namespace

std::optional<std::string> FakeHtmlToText::plainText(const Bytes& html) {
    ++conversions_;
    if (fails_) return std::nullopt;
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> entities{{
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}}};
    const std::string_view in(reinterpret_cast<const char*>(html.data()), html.size());
    std::string out;
    for (size_t i = 0; i < in.size();) {
        if (in[i] == '<') {
            const size_t close = in.find('>', i);
            // An unclosed tag ends the scan; the text before it is kept.
            if (close == std::string_view::npos) break;
            if (endsLine(in.substr(i + 1, close - i - 1))) out += '\n';
            i = close + 1;
            continue;
        }
        if (in[i] == '&') {
            const auto hit = std::find_if(entities.begin(), entities.end(),
                                          [&](const auto& e) { return in.substr(i).starts_with(e.first); });
            if (hit != entities.end()) {
                out += hit->second;
                // Skips the whole entity, so decoded text is not decoded again: "&amp;lt;" gives
                // "&lt;".
                i += hit->first.size();
                continue;
            }
        }
        out += in[i++];
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace tovra
