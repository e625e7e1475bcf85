#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Types.h"
#include "platform/Pasteboard.h"
#include "platform/SyntheticKeyboard.h"

namespace tovra {

// Writes clips back to a clipboard, always tagged with the program's own marker type so the
// capture engine never records them again; turns rich text into plain text; posts the paste
// keystroke into the frontmost application.
//
// Thread: the writes and the keystroke on the main thread; the static functions (the text
// conversions) on any thread, so that callers run them in the background: the text of a large
// copied page takes a while. Ownership: holds references to the platform services, which must
// outlive it; keeps no state of its own. Errors: nothing throws; a refused write shows only
// in the boolean of writeItems.
class PasteAction {
public:
    // The type every item written by this program carries, with selfMarkerPayload as data.
    static constexpr std::string_view selfMarker = "app.tovra.self";
    static constexpr std::uint8_t selfMarkerByte = 0x01;
    static constexpr std::string_view plainTextType = "public.utf8-plain-text";

    PasteAction(Pasteboard& general, SyntheticKeyboard& keyboard) : general_(general), keyboard_(keyboard) {}

    // Replaces the general clipboard with one item: the plain text of (uti, data) when
    // asPlainText is set and there is one, else the bytes under `uti`; plus the marker.
    void writeToPasteboard(std::string_view uti, const Bytes& data, bool asPlainText);

    // Writes `items` to `pasteboard` as separate items, dropping empty pairs and pairs of the
    // marker type, adding a plain-text companion to rich-text-only items and the marker to
    // every item. Returns false without touching the pasteboard when no item keeps any data.
    // The same as writePrepared(preparedItems(items), pasteboard).
    bool writeItems(const std::vector<PasteboardItem>& items, Pasteboard& pasteboard);

    // writeItems with the one item, to the general clipboard.
    bool writeToPasteboard(const PasteboardItem& item);

    // The items writeItems puts on the clipboard (empty when none keeps any data). Any thread.
    static std::vector<PasteboardItem> preparedItems(const std::vector<PasteboardItem>& items);
    // Writes items made by preparedItems as they are; false without touching the pasteboard
    // when there are none.
    bool writePrepared(const std::vector<PasteboardItem>& prepared, Pasteboard& pasteboard);

    // The plain text of one representation: RTF and HTML are read as documents, anything else
    // (or RTF that cannot be read) is decoded as UTF-8; absent when that fails too. The one
    // conversion of rich text for capture, paste, transforms and imports. Any thread.
    static std::optional<std::string> plainText(std::string_view uti, const Bytes& data);

    // Posts the paste keystroke when the process may do so; otherwise does nothing (and
    // `done`, when given, hears `failed`). `stillWanted` is asked right before the keystroke
    // goes out, which may be a while after the call (see SyntheticKeyboard::postPaste).
    void synthesizePaste(std::function<void(KeystrokeOutcome)> done = {}, std::function<bool()> stillWanted = {});

private:
    Pasteboard& general_;
    SyntheticKeyboard& keyboard_;
};

}  // namespace tovra
