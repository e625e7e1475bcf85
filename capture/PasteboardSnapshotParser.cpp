/*
 * Turns one clipboard item, a map from type name to bytes, into a draft, and decides from type
 * names and source alone whether a change is to be skipped. makeDraft() first drops empty types,
 * then classify() picks the kind, and that kind sets the order in which orderedUTIs() lists the
 * types and the bytes are moved into representations. Classification goes from strong evidence to
 * weak: a file URL, then media types, then what the text looks like, then rich text, with plain
 * text as the remainder. Nothing is kept between calls.
 */
#include "capture/PasteboardSnapshotParser.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include "capture/PasteboardText.h"
#include "capture/UnicodeText.h"
#include "core/Payload.h"
#include "core/Representation.h"
#include "core/SpaceTrimming.h"
#include "core/UrlComponents.h"

namespace tovra {
namespace {

constexpr std::string_view fileURLType = "public.file-url";
constexpr std::string_view imageTypes[]{"public.png", "public.tiff", "public.jpeg", "com.compuserve.gif", "public.heic",
                              "com.adobe.pdf"};
constexpr std::string_view movieTypes[]{"public.movie", "public.mpeg-4", "com.apple.quicktime-movie"};
constexpr std::string_view svgTypes[]{"public.svg-image", "public.svg"};
constexpr std::string_view colorTypes[]{"com.apple.cocoa.pasteboard.color", "public.color"};
constexpr std::string_view linkTypes[]{"public.url", "public.url-name"};
constexpr std::string_view richTextTypes[]{"public.rtf", "public.rtfd", "com.apple.flat-rtfd", "public.html"};
constexpr std::array<std::string_view, 6> videoExtensions{"mov", "mp4", "m4v", "avi", "mkv", "webm"};

template <std::size_t N>
bool hasAny(const PasteboardSnapshotParser::TypeMap& item, const std::string_view (&types)[N]) {
    return std::any_of(std::begin(types), std::end(types),
                       [&](std::string_view t) { return item.find(std::string(t)) != item.end(); });
}

bool contains(const std::set<std::string>& types, std::string_view type) {
    return types.find(std::string(type)) != types.end();
}

// Borrows the bytes: the view is valid only while the map entry it came from is neither changed
// nor moved from.
std::string_view viewOf(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The extension of the URL path's last component, as a file manager would see it.
std::string pathExtension(const UrlComponents& url) {
    // Decoded before the searches below, so an escaped dot or slash counts as a real one; a path
    // that does not decode is used as it stands. "/a/My%20Clip.MP4/" loses its last slash, gives
    // the name "My Clip.MP4" and returns "MP4", whose case the caller folds.
    std::string path = percentDecode(url.path).value_or(url.path);
    while (!path.empty() && path.back() == '/') path.pop_back();
    const auto slash = path.rfind('/');
    const std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};  // no dot, or a hidden file's name
    return std::string(name.substr(dot + 1));
}

// Classification of an item that offers a file URL; always decides.
ClipKind classifyFileURL(const PasteboardSnapshotParser::TypeMap& item) {
    // at() throws when the type is absent, so the caller must have found the file URL first, as
    // classify() does.
    const Bytes& urlBytes = item.at(std::string(fileURLType));
    if (unicode::isValidUtf8(viewOf(urlBytes))) {
        const std::string_view p = unicode::trimmed(viewOf(urlBytes));
        // The suffix tests look at the end of the whole URL text, while the video test below needs
        // a URL that parses and looks at its path alone.
        if (text::lowercasedEndsWith(p, ".svg")) return ClipKind::svg;
        if (PasteboardSnapshotParser::isImagePath(p)) return ClipKind::image;
        if (const auto url = UrlComponents::parse(p)) {
            const std::string ext = unicode::lowercased(pathExtension(*url));
            if (std::find(videoExtensions.begin(), videoExtensions.end(), ext) != videoExtensions.end()) {
                return ClipKind::video;
            }
        }
    }
    // Reached when the name decides nothing or the URL is not valid UTF-8; image data offered
    // beside the URL still makes the item an image.
    if (hasAny(item, imageTypes)) return ClipKind::image;
    return ClipKind::file;
}

bool looksLikeSVGMarkup(std::string_view trimmedText) {
    if (trimmedText.empty() || trimmedText.front() != '<') return false;
    // Bounds the work on huge texts: after a prolog, an "<svg" is found only within the first 512
    // characters.
    const std::string head = unicode::lowercased(unicode::graphemePrefix(trimmedText, 512));
    const std::string_view h = head;
    if (h.starts_with("<svg")) return true;
    // A prolog alone proves nothing, since other XML and HTML open the same way: "<!doctype
    // html><p>" is SVG only if "<svg" follows within the head.
    const bool prolog = h.starts_with("<?xml") || h.starts_with("<!--") || h.starts_with("<!doctype");
    return prolog && h.find("<svg") != std::string_view::npos;
}

// The lists are built once, on first use, which the language guards when several threads draft at
// once. They live until the program ends, so the returned reference stays valid.
const std::vector<std::string_view>& preferredTypes(ClipKind kind) {
    static const std::vector<std::string_view> text{"public.utf8-plain-text", "public.text"};
    static const std::vector<std::string_view> richText{"public.rtf", "public.html", "public.utf8-plain-text"};
    static const std::vector<std::string_view> link{"public.url", "public.utf8-plain-text"};
    static const std::vector<std::string_view> fileURL{"public.file-url"};
    static const std::vector<std::string_view> image{"public.png", "public.tiff", "public.jpeg", "public.file-url"};
    static const std::vector<std::string_view> color{"com.apple.cocoa.pasteboard.color", "public.color",
                                                     "public.utf8-plain-text", "public.text"};
    static const std::vector<std::string_view> svg{"public.svg-image"};
    switch (kind) {
    case ClipKind::text:
    case ClipKind::email:
    case ClipKind::code:
        return text;
    case ClipKind::richText:
        return richText;
    case ClipKind::link:
        return link;
    case ClipKind::video:
    case ClipKind::file:
        return fileURL;
    case ClipKind::image:
    case ClipKind::screenshot:
        return image;
    case ClipKind::color:
        return color;
    case ClipKind::svg:
        return svg;
    }
    return text;
}

}  // namespace

std::string_view rawValue(PasteboardSnapshotParser::SkipReason reason) {
    using R = PasteboardSnapshotParser::SkipReason;
    switch (reason) {
    case R::concealed: return "concealed";
    case R::transient: return "transient";
    case R::autoGenerated: return "autoGenerated";
    case R::onePassword: return "onePassword";
    case R::excludedApp: return "excludedApp";
    case R::empty: return "empty";
    case R::selfWrite: return "selfWrite";
    }
    return "empty";
}

std::optional<PasteboardSnapshotParser::SkipReason> PasteboardSnapshotParser::shouldSkip(
    const std::set<std::string>& types, const std::set<std::string>& excludedBundleIDs,
    const std::optional<std::string>& sourceBundleID) const {
    // Linux application IDs reach us in whatever case the window declares them ("FeatherPad",
    // "featherpad"), so the user's list matches in any letter case; an ID pasted into the list
    // with a no-break space still names its application.
    if (sourceBundleID) {
        // Runs before the marker checks, so a concealed copy from an excluded application is
        // reported as excludedApp.
        for (const std::string& excluded : excludedBundleIDs) {
            if (sameAppID(excluded, *sourceBundleID)) return SkipReason::excludedApp;
        }
    }
    // The order decides the reason when several markers are present: an item marked both concealed
    // and transient reports concealed.
    if (contains(types, tovraSelfMarker)) return SkipReason::selfWrite;
    if (contains(types, concealedMarker)) return SkipReason::concealed;
    if (contains(types, transientMarker)) return SkipReason::transient;
    if (contains(types, autoGeneratedMarker)) return SkipReason::autoGenerated;
    if (contains(types, onePasswordMarker)) return SkipReason::onePassword;
    if (types.empty()) return SkipReason::empty;
    return std::nullopt;
}

std::optional<ClipDraft> PasteboardSnapshotParser::makeDraft(TypeMap item, const SourceApp& source, Timestamp at,
                                                             bool isConcealed, std::int64_t itemIndex) const {
    // Must come before classify(), which looks mostly at which types exist: an empty "public.png"
    // beside real text would otherwise make the item an image.
    std::erase_if(item, [](const auto& entry) { return entry.second.empty(); });
    if (item.empty()) return std::nullopt;
    const ClipKind kind = classify(item);
    std::vector<std::string> types;
    types.reserve(item.size());
    for (const auto& entry : item) types.push_back(entry.first);
    std::vector<Representation> reps;
    reps.reserve(types.size());
    // orderedUTIs() returns each key of the item exactly once, so at() finds every type and no
    // payload is moved from twice.
    for (auto& type : orderedUTIs(types, kind)) {
        // The payload is taken first because the lookup still needs `type`, which the next
        // statement moves away.
        Payload payload = Payload::classify(std::move(item.at(type)));
        reps.emplace_back(std::move(type), std::move(payload), itemIndex);
    }
    return ClipDraft(kind, std::move(reps), source.bundleID, source.name, at, isConcealed);
}

ClipKind PasteboardSnapshotParser::classify(const TypeMap& item) const {
    // Comes first because a copied file can also offer its name as text or a picture of itself,
    // and either would win below.
    if (item.find(std::string(fileURLType)) != item.end()) return classifyFileURL(item);
    if (hasAny(item, movieTypes)) return ClipKind::video;
    if (hasAny(item, imageTypes)) return ClipKind::image;
    if (hasAny(item, svgTypes)) return ClipKind::svg;
    if (hasAny(item, colorTypes)) return ClipKind::color;

    if (const auto s = text::itemText(item)) {
        const std::string_view t = unicode::trimmed(*s);
        const std::string_view e = t.starts_with("mailto:") ? t.substr(7) : t;
        if (isEmail(e)) return ClipKind::email;
        if (isURL(*s)) return ClipKind::link;
        if (hasAny(item, linkTypes)) return ClipKind::link;
        // Must precede the code test: "</" and "/>" are code tokens, so SVG markup of two lines
        // could pass as code.
        if (looksLikeSVGMarkup(t)) return ClipKind::svg;
        if (isColorString(t)) return ClipKind::color;
        if (looksLikeCode(t)) return ClipKind::code;
    }
    // Rich text comes after the text rules, so a formatted copy of a single address is still an
    // email.
    if (hasAny(item, richTextTypes)) return ClipKind::richText;
    return ClipKind::text;
}

// Puts the kind's preferred types first, in their listed order, then the rest sorted by name, so
// the result does not depend on the order of `types`. For a link, {public.html, public.url,
// public.utf8-plain-text} becomes public.url, public.utf8-plain-text, public.html.
std::vector<std::string> PasteboardSnapshotParser::orderedUTIs(const std::vector<std::string>& types,
                                                                ClipKind kind) {
    std::vector<std::string> result;
    result.reserve(types.size());
    const auto& preferred = preferredTypes(kind);
    for (const auto pref : preferred) {
        if (std::find(types.begin(), types.end(), pref) != types.end()) result.emplace_back(pref);
    }
    std::vector<std::string> rest;
    for (const auto& type : types) {
        if (std::find(preferred.begin(), preferred.end(), type) == preferred.end()) rest.push_back(type);
    }
    text::sortByCanonicalCodePoints(rest);
    result.insert(result.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    return result;
}

std::optional<std::string> PasteboardSnapshotParser::string(const TypeMap& item) const {
    // Copied because itemText() returns a view into the item, which the caller may drop before the
    // string.
    if (const auto s = text::itemText(item)) return std::string(*s);
    return std::nullopt;
}

}  // namespace tovra
