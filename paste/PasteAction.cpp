/*
 * Builds pasteboard items, marks each with the app's own marker entry and writes them. Lists of
 * items pass through preparedItems, which filters and completes them, and then writePrepared,
 * which hands them over in one call. The overload taking a type and its data builds its single
 * item itself, without that filtering. Pasting by keystroke is a separate step that writes
 * nothing.
 */
#include "paste/PasteAction.h"

#include <algorithm>
#include <utility>

#include "paste/Utf8.h"
#include "text/HtmlReader.h"
#include "text/RtfReader.h"

namespace tovra {
namespace {

constexpr std::string_view kRtfType = "public.rtf";
constexpr std::string_view kHtmlType = "public.html";

PasteboardEntry markerEntry() {
    return PasteboardEntry{std::string(PasteAction::selfMarker), Bytes{PasteAction::selfMarkerByte}};
}

Bytes toBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Any plain-text flavour counts, whether or not it carries data.
bool isPlainTextType(std::string_view uti) {
    return uti == "public.utf8-plain-text" || uti == "public.text" || uti == "public.plain-text" ||
           uti.ends_with("plain-text");
}

}  // namespace

void PasteAction::writeToPasteboard(std::string_view uti, const Bytes& data, bool asPlainText) {
    PasteboardItem item;
    std::optional<std::string> text;
    if (asPlainText) text = plainText(uti, data);
    // Data that yields no text is written under its own type, even when plain text was asked for.
    if (text)
        item.push_back(PasteboardEntry{std::string(plainTextType), toBytes(*text)});
    else
        item.push_back(PasteboardEntry{std::string(uti), data});
    item.push_back(markerEntry());
    // A refused write has nowhere to be reported from here; callers that care use writeItems.
    (void)general_.writeItems({std::move(item)});
}

bool PasteAction::writeItems(const std::vector<PasteboardItem>& items, Pasteboard& pasteboard) {
    return writePrepared(preparedItems(items), pasteboard);
}

std::vector<PasteboardItem> PasteAction::preparedItems(const std::vector<PasteboardItem>& items) {
    std::vector<PasteboardItem> kept;
    for (const PasteboardItem& given : items) {
        PasteboardItem item;
        for (const PasteboardEntry& entry : given) {
            // An old marker is dropped here because a new one is appended below; keeping it would
            // give the item two.
            if (entry.data.empty() || entry.uti == selfMarker) continue;
            item.push_back(entry);
        }
        // Without this, an item of empty entries would be written as a marker alone.
        if (item.empty()) continue;

        // Looks at the given entries, not the kept ones: an empty plain-text entry beside HTML is
        // dropped, yet still prevents text being derived from the HTML.
        const bool hasPlainText = std::any_of(given.begin(), given.end(),
                                              [](const PasteboardEntry& e) { return isPlainTextType(e.uti); });
        if (!hasPlainText) {
            // The first rich entry in the given order decides; a second one is not tried if the
            // first gives no text.
            const auto rich = std::find_if(given.begin(), given.end(), [](const PasteboardEntry& e) {
                return e.uti == kRtfType || e.uti == kHtmlType;
            });
            if (rich != given.end()) {
                const std::optional<std::string> text = plainText(rich->uti, rich->data);
                if (text && !text->empty())
                    item.push_back(PasteboardEntry{std::string(plainTextType), toBytes(*text)});
            }
        }
        item.push_back(markerEntry());
        kept.push_back(std::move(item));
    }
    return kept;
}

bool PasteAction::writePrepared(const std::vector<PasteboardItem>& prepared, Pasteboard& pasteboard) {
    // Nothing left to write returns false before the pasteboard is touched.
    if (prepared.empty()) return false;
    return pasteboard.writeItems(prepared);
}

bool PasteAction::writeToPasteboard(const PasteboardItem& item) { return writeItems({item}, general_); }

std::optional<std::string> PasteAction::plainText(std::string_view uti, const Bytes& data) {
    if (uti == kRtfType) {
        // RTF the reader turns down falls through to plain UTF-8 decoding, while HTML returns the
        // reader's result directly.
        if (std::optional<std::string> text = plainTextFromRtf(data)) return text;
    } else if (uti == kHtmlType) {
        return plainTextFromHtml(data);
    }
    return decodeUtf8(data);
}

void PasteAction::synthesizePaste(std::function<void(KeystrokeOutcome)> done, std::function<bool()> stillWanted) {
    // Without trust, done runs before this call returns and stillWanted is not asked.
    if (!keyboard_.isTrusted()) {
        if (done) done(KeystrokeOutcome::failed);
        return;
    }
    keyboard_.postPaste(std::move(done), std::move(stillWanted));
}

}  // namespace tovra
