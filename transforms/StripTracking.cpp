#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/UrlComponents.h"
#include "transforms/TextCase.h"
#include "transforms/TransformEngine.h"

namespace tovra {
namespace {

constexpr std::array<std::string_view, 13> trackingNames{
    "gclid", "fbclid", "mc_cid", "mc_eid", "igshid", "ref_src", "ref_url",
    "vero_id", "yclid", "_hsenc", "_hsmi", "mkt_tok", "s_cid"};

bool isTracking(const std::string& name) {
    if (name.rfind("utm_", 0) == 0) return true;  // the prefix test is case-sensitive
    // Full Unicode lower-casing, not ASCII: U+212A KELVIN SIGN lower-cases to "k", so a name
    // written with it is the same name as one written with "K".
    const std::string lower = transforms::lowercased(name);
    return std::find(trackingNames.begin(), trackingNames.end(), lower) != trackingNames.end();
}

}  // namespace

// Kept parameters are written back exactly as they were encoded, so stripping never changes
// what a kept name or value says.
std::string TransformEngine::stripTracking(std::string_view text) {
    const std::string valid = transforms::wellFormed(text);
    auto url = UrlComponents::parse(transforms::trimmed(valid));
    if (!url || !url->query) return valid;

    // An empty query ("?" alone) holds no parameters.
    std::vector<std::string_view> kept;
    const std::string_view query = *url->query;
    std::size_t start = 0;
    while (!query.empty()) {
        const auto amp = query.find('&', start);
        const auto piece = query.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
        const auto rawName = piece.substr(0, piece.find('='));
        if (!isTracking(percentDecode(rawName).value_or(std::string(rawName)))) kept.push_back(piece);
        if (amp == std::string_view::npos) break;
        start = amp + 1;
    }
    if (kept.empty()) {
        url->query.reset();
    } else {
        std::string joined;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            if (i > 0) joined += '&';
            joined += kept[i];
        }
        url->query = std::move(joined);
    }
    return url->string();
}

}  // namespace tovra
